// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/label_words.h"

#include <algorithm>
#include <cmath>

#include "commands/axes_finder.h"
#include "commands/axis_labels.h"

namespace vantrel {

namespace {

// The rows (X) or columns (Y) of words tried as labels, most words first.
constexpr std::size_t kTries = 4;
// The print height the text reader is given.
constexpr int kReadHeight = 40;

// Splits a level word's raised blobs (an exponent: 10³) from its print.
struct WordParts {
  PixelBox base;
  PixelBox raised;
  std::vector<Blob> baseBlobs;
  std::vector<Blob> raisedBlobs;
};
WordParts PartsOf(const Word& word) {
  WordParts parts;
  int baseline = 0;
  int tallest = 0;
  for (const Blob& blob : word.blobs) {
    baseline = std::max(baseline, blob.box.bottom);
    tallest = std::max(tallest, blob.box.Height());
  }
  int firstRaised = -1;
  for (std::size_t i = 0; i < word.blobs.size(); ++i) {
    const PixelBox& b = word.blobs[i].box;
    const bool raised = b.bottom < baseline - 0.35 * tallest && b.Height() <= 0.8 * tallest;
    if (raised && firstRaised < 0) {
      firstRaised = static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i < word.blobs.size(); ++i) {
    const bool after = firstRaised >= 0 && int(i) >= firstRaised;
    (after ? parts.raised : parts.base).Add(word.blobs[i].box);
    (after ? parts.raisedBlobs : parts.baseBlobs).push_back(word.blobs[i]);
  }
  // Raised print in the middle of a word is no exponent.
  for (std::size_t i = std::size_t(std::max(firstRaised, 0));
       firstRaised >= 0 && i < word.blobs.size(); ++i) {
    const PixelBox& b = word.blobs[i].box;
    if (b.bottom >= baseline - 0.35 * tallest && b.Height() > 0.8 * tallest) {
      parts.base = word.box;
      parts.raised = {};
      parts.baseBlobs = word.blobs;
      parts.raisedBlobs.clear();
      break;
    }
  }
  return parts;
}

// What a word's blobs show of its marks: a leading minus (a level bar across
// its middle), a decimal point (a small round blob on its baseline between
// others) and where it stands among the other blobs.
struct WordMarks {
  bool minus = false;
  int point = -1;  // the blobs before it, -1 for none
  int others = 0;  // blobs that are neither
};
WordMarks MarksOf(const Word& word) {
  WordMarks marks;
  int tallest = 0;
  int baseline = 0;
  for (const Blob& blob : word.blobs) {
    tallest = std::max(tallest, blob.box.Height());
    baseline = std::max(baseline, blob.box.bottom);
  }
  for (std::size_t i = 0; i < word.blobs.size(); ++i) {
    const PixelBox& b = word.blobs[i].box;
    const bool inside = i > 0 && i + 1 < word.blobs.size();
    const bool dot = b.Width() <= 0.35 * tallest && b.Height() <= 0.35 * tallest &&
                     b.Height() <= 1.6 * b.Width() && b.bottom >= baseline - 0.25 * tallest &&
                     b.bottom <= baseline;
    const bool dash = b.Height() <= 0.25 * tallest && b.Width() >= 1.5 * b.Height() &&
                      b.CentreY() > baseline - 0.75 * tallest &&
                      b.CentreY() < baseline - 0.25 * tallest;
    if (i == 0 && word.blobs.size() > 1 && dash) {
      marks.minus = true;
    } else if (inside && dot && marks.point < 0) {
      marks.point = marks.others;
    } else {
      ++marks.others;
    }
  }
  return marks;
}

}  // namespace

// The words of a line of labels: X labels side by side at one height, Y
// labels one above another at one right edge (level) or middle (upright).
std::vector<std::vector<const Word*>> LabelLines(const std::vector<Word>& words, Axis axis,
                                                 Writing writing) {
  std::vector<std::vector<const Word*>> lines;
  const auto key = [axis, writing](const Word& w) {
    if (axis == Axis::X) {
      return writing == Writing::Level ? w.box.CentreY() : double(w.box.top);
    }
    return writing == Writing::Level ? double(w.box.right) : w.box.CentreX();
  };
  const auto along = [axis](const Word& w) {
    return axis == Axis::X ? w.box.CentreX() : w.box.CentreY();
  };
  std::vector<bool> taken(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (taken[i]) {
      continue;
    }
    const Word& seed = words[i];
    const double size = seed.Size();
    std::vector<const Word*> line;
    for (std::size_t j = 0; j < words.size(); ++j) {
      const Word& other = words[j];
      const double ratio = double(other.Size()) / size;
      // A turned scan moves a line of labels by up to 2 % of its length.
      const double slack = std::max(2.0, 0.3 * size) + 0.02 * std::abs(along(other) - along(seed));
      if (ratio > 0.6 && ratio < 1.6 && std::abs(key(other) - key(seed)) <= slack) {
        line.push_back(&other);
      }
    }
    if (line.size() < std::size_t(kLeastAgreeing)) {
      continue;
    }
    std::sort(line.begin(), line.end(),
              [&](const Word* a, const Word* b) { return along(*a) < along(*b); });
    // Labels do not overlap along the axis.
    bool apart = true;
    for (std::size_t k = 1; k < line.size() && apart; ++k) {
      apart = axis == Axis::X ? line[k]->box.left > line[k - 1]->box.right
                              : line[k]->box.top > line[k - 1]->box.bottom;
    }
    if (!apart) {
      continue;
    }
    for (std::size_t j = 0; j < words.size(); ++j) {
      if (std::find(line.begin(), line.end(), &words[j]) != line.end()) {
        taken[j] = true;
      }
    }
    lines.push_back(std::move(line));
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  if (lines.size() > kTries) {
    // The line farthest out (the lowest for X, the leftmost for Y), where
    // the tick labels lie, is tried too, however many more words the
    // lines of a dashed curve's pieces have.
    const auto out = [&](const std::vector<const Word*>& line) {
      return axis == Axis::X ? key(*line.front()) : -key(*line.front());
    };
    const auto outermost =
        std::max_element(lines.begin() + kTries, lines.end(),
                         [&](const auto& a, const auto& b) { return out(a) < out(b); });
    const bool beyond = std::all_of(lines.begin(), lines.begin() + kTries,
                                    [&](const auto& line) { return out(line) < out(*outermost); });
    if (beyond) {
      std::swap(lines[kTries], *outermost);
      lines.resize(kTries + 1);
    } else {
      lines.resize(kTries);
    }
  }
  return lines;
}

// A word's last blobs when they are level bars across its middle: the tick
// beside a Y label, taken into the word for its closeness (a number never
// ends in a dash).
void DropTrailingTicks(Word& word) {
  int tallest = 0;
  for (const Blob& blob : word.blobs) {
    tallest = std::max(tallest, blob.box.Height());
  }
  while (word.blobs.size() > 1) {
    const PixelBox& b = word.blobs.back().box;
    if (b.Height() > 0.3 * tallest || b.Width() < 1.5 * b.Height()) {
      break;
    }
    word.blobs.pop_back();
    word.box = {};
    for (const Blob& blob : word.blobs) {
      word.box.Add(blob.box);
    }
  }
}

// The text with the marks the blobs show and the text reader dropped put
// back: 0.5 read as 5 would fit the other labels as well as the truth, so a
// text that still lacks one is no reading.
std::optional<std::string> WithMarks(const Word& word, const std::string& text) {
  const WordMarks marks = MarksOf(word);
  std::string plain = PlainLabelText(text);
  // Far more blobs than the text's characters make, each in a piece or two,
  // or a word far wider than they are (a character is at most about as wide
  // as the print is high): letters the reader's list of number characters
  // left out ("model 2" read as "2"), no label's value.
  std::size_t glyphs = 0;
  int characters = 0;
  for (const char c : plain) {
    glyphs += c == '%' ? 3 : c == ':' || c == '=' ? 2 : c == '^' || c == ' ' ? 0 : 1;
    characters += c != '^' && c != ' ';
  }
  if (word.blobs.size() > 2 * glyphs + 2 || word.box.Width() > (characters + 1) * word.Size()) {
    return std::nullopt;
  }
  const bool digits = !plain.empty() && std::all_of(plain.begin(), plain.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-';
  });
  if (marks.point >= 0 && plain.find_first_of(".,") == std::string::npos) {
    const std::size_t lead = plain.starts_with("-") ? 1 : 0;
    if (!digits || int(plain.size() - lead) != marks.others) {
      return std::nullopt;
    }
    plain.insert(lead + std::size_t(marks.point), 1, '.');
  }
  if (marks.minus && !plain.starts_with("-")) {
    if (!digits) {
      return std::nullopt;
    }
    plain.insert(plain.begin(), '-');
  }
  return plain;
}

std::string ReadWord(const ChartLightness& chart, TextReader& reader, const Word& word,
                     Writing writing, TextSet set) {
  if (writing == Writing::Upright) {
    return reader.ReadLine(CutOut(chart, word.box, 3, 1, kReadHeight, word.blobs), set);
  }
  const WordParts parts = PartsOf(word);
  if (parts.raised.right < parts.raised.left) {
    return reader.ReadLine(CutOut(chart, word.box, 3, 0, kReadHeight, word.blobs), set);
  }
  // An exponent is read on its own, at the size of the print.
  const std::string base =
      reader.ReadLine(CutOut(chart, parts.base, 3, 0, kReadHeight, parts.baseBlobs), set);
  const GreyImage up = CutOut(chart, parts.raised, 3, 0, kReadHeight, parts.raisedBlobs);
  std::string raised = reader.ReadLine(up, TextSet::Numbers);
  // The exponent's minus, a short bar the reader drops at that size
  // (matplotlib's 10⁻² read as 10²), as its blobs show it.
  Word exponent{parts.raised, parts.raisedBlobs};
  if (!raised.empty() &&
      std::all_of(raised.begin(), raised.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      MarksOf(exponent).minus) {
    raised.insert(raised.begin(), '-');
  }
  // Nothing read above the line after print that takes no exponent (only a
  // power of ten does, "10" or "×10"): a piece of a glyph that small grey
  // print broke off (the top of ggplot2's "0"), read with the rest.
  if (raised.empty() && !base.ends_with("10")) {
    return reader.ReadLine(CutOut(chart, word.box, 3, 0, kReadHeight, word.blobs), set);
  }
  return base + "^" + raised;
}

// Words at the axis' end that are not labels: where programs print a factor.
std::vector<const Word*> EndWords(const std::vector<Word>& words, Axis axis,
                                  const std::vector<const Word*>& line) {
  PixelBox all;
  int size = 0;
  for (const Word* w : line) {
    all.Add(w->box);
    size = std::max(size, w->Size());
  }
  std::vector<const Word*> end;
  for (const Word& w : words) {
    if (std::find(line.begin(), line.end(), &w) != line.end()) {
      continue;
    }
    const PixelBox& b = w.box;
    const bool near =
        // X: right of the last label, or below the row's last labels
        // (matplotlib's offset sits under the last label, flush right).
        axis == Axis::X
            ? b.left <= all.right + 6 * size && b.bottom <= all.bottom + 3 * size &&
                  ((b.left > line.back()->box.right && b.top >= all.top - size) ||
                   (b.top >= all.bottom - size / 3 &&
                    b.CentreX() >
                        (line[line.size() - 2]->box.CentreX() + line.back()->box.CentreX()) / 2))
            // Y: above the column, or right of its top label at the axis
            // (matplotlib's ×10⁶ there).
            : b.top >= all.top - 4 * size && b.right >= all.left - 2 * size &&
                  b.left <= all.right + 8 * size &&
                  (b.bottom < all.top || (b.bottom < all.top + size && b.left > all.right));
    if (near && w.Size() >= kSmallestPrint && w.Size() <= kLargestPrint) {
      end.push_back(&w);
    }
  }
  return end;
}

}  // namespace vantrel
