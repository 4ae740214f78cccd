#include "commands/axes_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "commands/axis_ticks.h"
#include "platform/core/bitmap.h"

namespace vantrel {

namespace {

// Tick labels' print, in pixels: smaller is noise, larger a title.
constexpr int kSmallestPrint = 5;
constexpr int kLargestPrint = 48;
// The rows (X) or columns (Y) of words tried as labels, most words first.
constexpr std::size_t kTries = 4;
// The print height the text reader is given.
constexpr int kReadHeight = 40;

// How a label's words are written: level, or turned a quarter (read from
// bottom to top, as plotting programs turn them).
enum class Writing { Level, Upright };

struct Candidate {
  Word word;
  Writing writing = Writing::Level;
};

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
    lines.resize(kTries);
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

// The text with the marks the blobs show and the text reader dropped put
// back: 0.5 read as 5 would fit the other labels as well as the truth, so a
// text that still lacks one is no reading.
std::optional<std::string> WithMarks(const Word& word, const std::string& text) {
  const WordMarks marks = MarksOf(word);
  std::string plain = PlainLabelText(text);
  const bool digits = !plain.empty() && std::all_of(plain.begin(), plain.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-';
  });
  if (marks.point >= 0 && plain.find_first_of(".,") == std::string::npos) {
    const std::size_t lead = plain.starts_with("-") ? 1 : 0;
    if (!digits || int(plain.size() - lead) != marks.others) {
      return std::nullopt;
    }
    plain.insert(lead + std::size_t(marks.point), ".");
  }
  if (marks.minus && !plain.starts_with("-")) {
    if (!digits) {
      return std::nullopt;
    }
    plain = "-" + plain;
  }
  return plain;
}

std::string Read(TextReader& reader, const GreyImage& image, TextSet set) {
  const std::string text = reader.ReadLine(image, set);
  if (const char* dump = std::getenv("VANTREL_FIND_DUMP")) {
    static int n = 0;
    const std::string name = std::string(dump) + "/cut" + std::to_string(n++) + ".pgm";
    FILE* f = std::fopen(name.c_str(), "wb");
    std::fprintf(f, "P5 %d %d 255\n", image.width, image.height);
    std::fwrite(image.pixels.data(), 1, image.pixels.size(), f);
    std::fclose(f);
    std::fprintf(stderr, "%s '%s'\n", name.c_str(), text.c_str());
  }
  return text;
}

std::string ReadWord(const ChartLightness& chart, TextReader& reader, const Word& word,
                     Writing writing, TextSet set) {
  if (writing == Writing::Upright) {
    return Read(reader, CutOut(chart, word.box, 3, 1, kReadHeight, word.blobs), set);
  }
  const WordParts parts = PartsOf(word);
  if (parts.raised.right < parts.raised.left) {
    return Read(reader, CutOut(chart, word.box, 3, 0, kReadHeight, word.blobs), set);
  }
  // An exponent is read on its own, at the size of the print.
  const std::string base =
      Read(reader, CutOut(chart, parts.base, 3, 0, kReadHeight, parts.baseBlobs), set);
  const GreyImage up = CutOut(chart, parts.raised, 3, 0, kReadHeight, parts.raisedBlobs);
  const std::string raised = Read(reader, up, TextSet::Numbers);
  return base + "^" + raised;
}

struct LineResult {
  FoundAxis axis;
  std::vector<FoundLabel> labels;
  std::vector<TickPoint> ticks;  // beside the labels read, as drawn
};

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
            : b.bottom < all.top && b.bottom >= all.top - 3 * size &&
                  b.right >= all.left - 2 * size && b.left <= all.right + 8 * size;
    if (near && w.Size() >= kSmallestPrint && w.Size() <= kLargestPrint) {
      end.push_back(&w);
    }
  }
  return end;
}

bool SnappedForward(const TickPoint& tick) {
  const double edge = std::max(tick.before, tick.after);
  // Wider than a pixel: the same faint edge on both sides. (A thinner line
  // on one pixel part-inked is Agg's too, but R's cairo draws its ticks so
  // where they are.)
  const bool wide = tick.centre > 0.3 && edge >= 0.03 * tick.centre && edge <= 0.45 * tick.centre &&
                    std::abs(tick.before - tick.after) <= 0.25 * edge + 0.01;
  return wide;
}

// On a linear axis of numbers every tick beside a label of the row, read,
// misread or not read at all, lies within a pixel of a whole step of the fit
// from the labels used: a fit from a few labels at one end that misses the
// others' ticks is no fit.
bool TicksOnTheSteps(const std::vector<LabelReading>& readings, const LabelFit& fit) {
  if (fit.scale != AxisScale::Linear || fit.lost) {
    return true;
  }
  std::vector<std::pair<double, double>> used;  // value, position
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const std::optional<LabelValue>& v =
        fit.mark == DecimalMark::Point ? readings[i].withPoint : readings[i].withComma;
    if (fit.used[i] && v) {
      if (v->kind != AxisKind::Number) {
        return true;
      }
      used.emplace_back(v->value, readings[i].position);
    }
  }
  if (used.size() < 2) {
    return true;
  }
  double mv = 0, mp = 0;
  for (const auto& [v, p] : used) {
    mv += v;
    mp += p;
  }
  mv /= double(used.size());
  mp /= double(used.size());
  double svv = 0, svp = 0;
  for (const auto& [v, p] : used) {
    svv += (v - mv) * (v - mv);
    svp += (v - mv) * (p - mp);
  }
  const double k = svp / svv;  // pixels per unit
  std::sort(used.begin(), used.end());
  double step = HUGE_VAL;
  for (std::size_t i = 1; i < used.size(); ++i) {
    step = std::min(step, used[i].first - used[i - 1].first);
  }
  for (const LabelReading& r : readings) {
    const double value = mv + (r.position - mp) / k;
    const double steps = (value - used.front().first) / step;
    if (std::abs(steps - std::round(steps)) * step * std::abs(k) > 1.0 + r.slack) {
      return false;
    }
  }
  return true;
}

// Where the line of one value through (x, h) meets the bottom row (X) or the
// left column (Y): the position along the axis the fit takes.
double Along(Axis axis, const AxisLean& lean, double x, double h) {
  return axis == Axis::X ? (x - lean.lean * h) / (1 + lean.fan * h)
                         : (h - lean.lean * x) / (1 + lean.fan * x);
}

// `lean` is the axis' own (how its lines of one value lean), `across` the
// other axis' (how the line of this axis' ticks leans).
LineResult ReadLine(const ChartLightness& chart, TextReader& reader, Axis axis,
                    const std::vector<Word>& words, const std::vector<const Word*>& line,
                    Writing writing, const AxisLean& lean, const AxisLean& across) {
  LineResult result;
  result.axis.axis = axis;
  std::vector<std::string> texts;
  for (const Word* word : line) {
    texts.push_back(ReadWord(chart, reader, *word, writing, TextSet::Numbers));
  }
  // Mostly unreadable as numbers: dates, or words. Read again with letters.
  int read = 0;
  for (const std::string& text : texts) {
    read += ReadLabelValue(text, DecimalMark::Point) || ReadLabelValue(text, DecimalMark::Comma);
  }
  if (read * 2 < int(texts.size())) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      texts[i] = ReadWord(chart, reader, *line[i], writing, TextSet::Any);
    }
  }
  AxisFactor factor;
  for (const Word* end : EndWords(words, axis, line)) {
    const std::string text = ReadWord(chart, reader, *end, Writing::Level, TextSet::Numbers);
    const std::optional<AxisFactor> read = ReadAxisFactor(text, DecimalMark::Point);
    FoundLabel label{axis, end->box, text, std::nullopt, LabelUse::Unread};
    result.labels.push_back(label);
    if (!read) {
      result.axis.problem = FindProblem::UnreadFactor;
      return result;
    }
    factor = *read;
    result.axis.factorText = text;
    result.labels.back().use = LabelUse::Used;
  }
  const int height = chart.height;
  std::vector<LabelReading> readings;
  std::vector<TickPoint> ticks;
  std::vector<std::size_t> labelOf;
  std::vector<std::string> marks;        // each word's text with its marks, plain
  std::vector<std::size_t> readingText;  // per reading, its word
  int withTicks = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Word& word = *line[i];
    FoundLabel label{axis, word.box, texts[i], std::nullopt, LabelUse::Unread};
    std::optional<TickPoint> tick = TickBeside(chart, axis, word.box, word.Size());
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 0.02; };
    const bool crisp = tick && whole(axis == Axis::X ? tick->x : tick->row);
    // A tick on one whole pixel with the same faint edge on both sides (a
    // line wider than a pixel, 0.8 points at 100 dpi, centred on the pixel):
    // drawn by a renderer that snaps lines to the pixel at or after their
    // place (Agg: matplotlib), which puts each tick up to a pixel, half a
    // pixel on average, after its value. Others round to the nearest pixel,
    // or draw where the value is.
    if (crisp && SnappedForward(*tick)) {
      (axis == Axis::X ? tick->x : tick->row) -= 0.5;
    } else if (crisp && tick->centre < 0.95 && std::max(tick->before, tick->after) < 0.01) {
      // One pixel part-inked and nothing beside it, a line thinner than a
      // pixel: Agg's, half a pixel after its value on average, or R's cairo,
      // which draws such ticks where they are. A quarter of a pixel back
      // leaves either within three quarters.
      (axis == Axis::X ? tick->x : tick->row) -= 0.25;
    }
    withTicks += tick.has_value();
    LabelReading reading;
    const std::optional<std::string> marked =
        writing == Writing::Level ? WithMarks(word, texts[i]) : texts[i];
    if (marked) {
      reading.withPoint = ReadLabelValue(*marked, DecimalMark::Point);
      reading.withComma = ReadLabelValue(*marked, DecimalMark::Comma);
      label.text = *marked;
    }
    marks.push_back(marked ? PlainLabelText(*marked) : std::string());
    if (reading.withPoint || reading.withComma) {
      label.value = (reading.withPoint ? reading.withPoint : reading.withComma)->value;
    }
    if (std::getenv("VANTREL_FIND_DEBUG") && tick) {
      std::fprintf(stderr, "tick %s %.3f %.3f %.3f %.3f %.3f '%s'\n", AxisName(axis), tick->x,
                   tick->row, tick->before, tick->centre, tick->after, texts[i].c_str());
    }
    if (tick && label.value) {
      const double h = height - tick->row;
      reading.position = Along(axis, lean, tick->x, h);
      reading.slack = crisp ? 0.5 : 0.0;
      readings.push_back(reading);
      readingText.push_back(marks.size() - 1);
      ticks.push_back(*tick);
      labelOf.push_back(result.labels.size());
    }
    result.labels.push_back(label);
  }
  if (withTicks == 0) {
    result.axis.problem = FindProblem::NoTicks;
    return result;
  }
  result.ticks = ticks;
  // The ticks lie along the axis' line: across it each is put on that line
  // (through their median, leaning as the level or upright lines do), so that
  // a tick's stroke cut short by a label or lengthened by a grid line moves
  // no position along the axis.
  if (!ticks.empty()) {
    // The other axis' lean where this axis' ticks lie, in rows per x (X) or
    // x per row (Y).
    double where = 0;
    for (const TickPoint& t : ticks) {
      where += axis == Axis::X ? height - t.row : t.x;
    }
    where /= double(ticks.size());
    const double slope = -(across.lean + across.fan * where);
    std::vector<double> offsets;
    for (const TickPoint& t : ticks) {
      offsets.push_back(axis == Axis::X ? t.row - slope * t.x : t.x - slope * t.row);
    }
    std::vector<double> sorted = offsets;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const double middle = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      TickPoint& t = ticks[i];
      (axis == Axis::X ? t.row : t.x) = middle + slope * (axis == Axis::X ? t.x : t.row);
      const double h = height - t.row;
      readings[i].position = Along(axis, lean, t.x, h);
    }
  }
  // Decimals the line's labels show, which one read without its point lost.
  std::vector<int> decimals(8, 0);
  for (const std::string& text : marks) {
    const std::size_t point = text.find_first_of(".,");
    if (point != std::string::npos && text.size() - point - 1 < decimals.size() &&
        std::all_of(text.begin() + std::ptrdiff_t(point) + 1, text.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      ++decimals[text.size() - point - 1];
    }
  }
  // Two labels at least must show them: one point read where there is none
  // would make every other label a tenth.
  const int shown = int(std::max_element(decimals.begin() + 1, decimals.end()) - decimals.begin());
  if (decimals[std::size_t(shown)] >= 2) {
    for (std::size_t i = 0; i < readings.size(); ++i) {
      const std::string& text = marks[readingText[i]];
      const std::size_t lead = text.starts_with("-") ? 1 : 0;
      const bool digits = text.size() > lead + std::size_t(shown) &&
                          std::all_of(text.begin() + std::ptrdiff_t(lead), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
      if (digits && readings[i].withPoint) {
        readings[i].lostPoint = readings[i].withPoint;
        readings[i].lostPoint->value /= std::pow(10.0, shown);
      }
    }
  }
  const LabelFit fit = FitLabels(readings, factor, int(line.size()));

  result.axis.problem = fit.problem;
  result.axis.rival = fit.rival;
  result.axis.agreeing = fit.agreeing;
  result.axis.labels = int(line.size());
  result.axis.residual = fit.residual;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    FoundLabel& label = result.labels[labelOf[i]];
    const std::optional<LabelValue>& value =
        fit.lost && readings[i].lostPoint ? readings[i].lostPoint
        : fit.mark == DecimalMark::Point  ? readings[i].withPoint
                                          : readings[i].withComma;
    if (value) {
      label.kind = value->kind;
      label.value = value->kind == AxisKind::Number ? value->value * factor.factor + factor.offset
                                                    : value->value;
      result.axis.kind =
          value->kind == AxisKind::Date && fit.used[i] ? AxisKind::Date : result.axis.kind;
    }
    label.use = fit.used[i] ? LabelUse::Used : value ? LabelUse::Rejected : LabelUse::Unread;
  }
  if (result.axis.Found() && !TicksOnTheSteps(readings, fit)) {
    result.axis.problem = FindProblem::UnevenSteps;
  }
  if (!result.axis.Found()) {
    return result;
  }
  result.axis.scale = fit.scale;
  result.axis.lean = lean;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (fit.used[i]) {
      // To a thousandth of a pixel: the file's text stays short.
      const auto round = [](double v) { return std::round(v * 1000) / 1000; };
      result.axis.points.push_back(
          {round(ticks[i].x), round(height - ticks[i].row), *result.labels[labelOf[i]].value});
    }
  }
  return result;
}

// The better of two attempts: found, else the one that came nearer.
bool Better(const LineResult& a, const LineResult& b) {
  if (a.axis.Found() != b.axis.Found()) {
    return a.axis.Found();
  }
  return a.axis.agreeing > b.axis.agreeing;
}

}  // namespace

namespace {

// The texts read, by cut-out: a line tried again with another lean is not
// read again.
class RememberingReader : public TextReader {
 public:
  explicit RememberingReader(TextReader& reader) : reader_(reader) {}
  std::string ReadLine(const GreyImage& line, TextSet set) override {
    std::string key(reinterpret_cast<const char*>(line.pixels.data()), line.pixels.size());
    key += char(set == TextSet::Numbers) + std::to_string(line.width);
    const auto known = texts_.find(key);
    if (known != texts_.end()) {
      return known->second;
    }
    return texts_[key] = reader_.ReadLine(line, set);
  }

 private:
  TextReader& reader_;
  std::map<std::string, std::string> texts_;
};

// The best of the lines of labels tried for `axis`.
LineResult BestLine(const ChartLightness& chart, TextReader& reader, Axis axis,
                    const std::vector<Word>& level, const std::vector<Word>& upright,
                    const AxisLean& lean, const AxisLean& across) {
  LineResult best;
  best.axis.axis = axis;
  best.axis.problem = FindProblem::NoLabels;
  for (const Writing writing : {Writing::Level, Writing::Upright}) {
    const std::vector<Word>& words = writing == Writing::Level ? level : upright;
    for (const std::vector<const Word*>& line : LabelLines(words, axis, writing)) {
      // Upright words of one blob are level print seen the other way.
      if (writing == Writing::Upright && std::all_of(line.begin(), line.end(), [](const Word* w) {
            return w->blobs.size() < 2;
          })) {
        continue;
      }
      LineResult attempt = ReadLine(chart, reader, axis, words, line, writing, lean, across);
      if (best.axis.problem == FindProblem::NoLabels || Better(attempt, best)) {
        best = std::move(attempt);
      }
      if (best.axis.Found()) {
        return best;
      }
    }
  }
  return best;
}

// The lean of a line of ticks, rows per x along X's ticks, x per row along
// Y's: the median of the slopes between pairs far enough apart (a tick
// moved by a curve over it does not tilt the line); nullopt for fewer than
// three or a short line.
std::optional<double> TickLineSlope(Axis axis, const std::vector<TickPoint>& ticks, int extent) {
  if (ticks.size() < std::size_t(kLeastAgreeing)) {
    return std::nullopt;
  }
  const auto along = [axis](const TickPoint& t) { return axis == Axis::X ? t.x : t.row; };
  const auto across = [axis](const TickPoint& t) { return axis == Axis::X ? t.row : t.x; };
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const TickPoint& t : ticks) {
    low = std::min(low, along(t));
    high = std::max(high, along(t));
  }
  if (!(high - low >= extent / 4.0)) {
    return std::nullopt;
  }
  std::vector<double> slopes;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    for (std::size_t j = i + 1; j < ticks.size(); ++j) {
      const double d = along(ticks[j]) - along(ticks[i]);
      if (std::abs(d) >= (high - low) / 4) {
        slopes.push_back((across(ticks[j]) - across(ticks[i])) / d);
      }
    }
  }
  if (slopes.empty()) {
    return std::nullopt;
  }
  std::nth_element(slopes.begin(), slopes.begin() + std::ptrdiff_t(slopes.size() / 2),
                   slopes.end());
  // A drift of less than a third of a pixel over the picture is the ticks'
  // own scatter: a picture drawn straight.
  const double slope = slopes[slopes.size() / 2];
  return std::abs(slope) * extent < 0.3 ? 0.0 : slope;
}

}  // namespace

FoundAxes FindAxes(const TBitmap& picture, TextReader& textReader) {
  FoundAxes found;
  RememberingReader reader(textReader);
  const ChartLightness chart = LightnessOf(picture);
  const int largest = std::clamp(std::min(chart.width, chart.height) / 6, 12, 80);
  const std::vector<Blob> blobs = SmallBlobs(chart, largest);
  std::vector<Blob> print;
  for (const Blob& blob : blobs) {
    if (blob.box.Height() <= kLargestPrint) {
      print.push_back(blob);
    }
  }
  std::vector<Word> level = WordsOf(print);
  // Words turned a quarter: their blobs side by side up the picture.
  std::vector<Blob> turned = print;
  for (Blob& blob : turned) {
    blob.box = {blob.box.top, blob.box.left, blob.box.bottom, blob.box.right};
  }
  std::vector<Word> upright = WordsOf(turned);
  for (Word& word : upright) {
    const auto flip = [](PixelBox& b) { b = {b.top, b.left, b.bottom, b.right}; };
    flip(word.box);
    for (Blob& blob : word.blobs) {
      flip(blob.box);
    }
  }
  const auto sized = [](std::vector<Word>& words) {
    words.erase(std::remove_if(words.begin(), words.end(),
                               [](const Word& w) {
                                 return w.Size() < kSmallestPrint || w.Size() > kLargestPrint;
                               }),
                words.end());
  };
  for (Word& word : level) {
    DropTrailingTicks(word);
  }
  sized(level);
  sized(upright);
  // X: the lean of the upright lines; Y: of the level ones. Without such
  // lines (a grey panel, no frame) the other axis' line of ticks tells it:
  // Y's ticks lie on a line of one X value, and X's, turned a quarter, lean
  // as Y's lines do.
  std::optional<AxisLean> measured[2];
  for (Axis axis : {Axis::X, Axis::Y}) {
    measured[static_cast<int>(axis)] = LeanOfLines(chart, axis);
  }
  AxisLean leans[2] = {measured[0].value_or(AxisLean{}), measured[1].value_or(AxisLean{})};
  LineResult best[2];
  for (int round = 0; round < 2; ++round) {
    for (Axis axis : {Axis::X, Axis::Y}) {
      const int i = static_cast<int>(axis);
      best[i] = BestLine(chart, reader, axis, level, upright, leans[i], leans[1 - i]);
    }
    if (measured[0] && measured[1]) {
      break;
    }
    bool changed = false;
    for (Axis axis : {Axis::X, Axis::Y}) {
      const int i = static_cast<int>(axis);
      if (measured[i]) {
        continue;
      }
      const Axis other = axis == Axis::X ? Axis::Y : Axis::X;
      const std::optional<double> slope =
          TickLineSlope(other, best[1 - i].ticks, other == Axis::X ? chart.width : chart.height);
      if (slope && round == 0) {
        // Y's ticks: x per row, so x per height -slope; X's: rows per x, so
        // heights per x -slope.
        leans[i] = AxisLean{-*slope, 0};
        measured[i] = leans[i];
        changed = true;
      }
    }
    if (!changed) {
      break;
    }
  }
  for (Axis axis : {Axis::X, Axis::Y}) {
    LineResult& result = best[static_cast<int>(axis)];
    if (result.axis.Found() && !measured[static_cast<int>(axis)]) {
      // Nothing tells how the picture is turned: on a scan the fit would
      // miss by the turn over the plot's height.
      result.axis.problem = FindProblem::NoLean;
      result.axis.points.clear();
    }
    found.axes[static_cast<std::size_t>(axis)] = result.axis;
    found.labels.insert(found.labels.end(), result.labels.begin(), result.labels.end());
  }
  return found;
}

}  // namespace vantrel
