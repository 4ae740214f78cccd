// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/chart_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "platform/core/bitmap.h"

namespace vantrel {

namespace {

// Darker than a third of the way from the paper to the print: the thin
// strokes of small grey print (ggplot2's labels, 7 px high) stay whole.
constexpr float kPrint = 0.65f;

// Follows parents up to a root, an entry that is its own parent, and points entries it passes at
// their grandparents to shorten later walks. With the chain 3, 2, 1, 0, Find(3) leaves 3 pointing
// at 1 and returns 0.
int Find(std::vector<int>& parent, int i) {
  while (parent[std::size_t(i)] != i) {
    parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
    i = parent[std::size_t(i)];
  }
  return i;
}

// The smaller root wins, so a set's root is its lowest index; WordsOf relies on this for the order
// of its words.
void Join(std::vector<int>& parent, int a, int b) {
  a = Find(parent, a);
  b = Find(parent, b);
  if (a != b) {
    parent[std::size_t(std::max(a, b))] = std::min(a, b);
  }
}

}  // namespace

void PixelBox::Add(int x, int y) {
  // An empty box takes the pixel as its edges. Its default left and top of 0 would otherwise
  // stretch it to the picture's corner.
  if (right < left) {
    left = right = x;
    top = bottom = y;
    return;
  }
  left = std::min(left, x);
  right = std::max(right, x);
  top = std::min(top, y);
  bottom = std::max(bottom, y);
}

void PixelBox::Add(const PixelBox& box) {
  // The corners of an empty box are no real pixels and must not be added.
  if (box.right < box.left) {
    return;
  }
  Add(box.left, box.top);
  Add(box.right, box.bottom);
}

ChartLightness LightnessOf(const TBitmap& picture) {
  ChartLightness chart;
  chart.width = picture.Width();
  chart.height = picture.Height();
  const std::size_t count = std::size_t(chart.width) * std::size_t(chart.height);
  std::vector<std::uint8_t> luma(count);
  std::array<std::size_t, 256> histogram{};
  const std::uint32_t* pixels = picture.Pixels();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    // The weights sum to 1000 and the 500 rounds to nearest, so white gives exactly 255 and the
    // level stays within the histogram.
    const int l =
        (299 * int((p >> 16) & 0xFF) + 587 * int((p >> 8) & 0xFF) + 114 * int(p & 0xFF) + 500) /
        1000;
    luma[i] = static_cast<std::uint8_t>(l);
    ++histogram[std::size_t(l)];
  }
  // The paper: the commonest light level; the print: the darkest half per
  // mille, so that a scan's pale ink counts as print.
  std::size_t paper = 128;
  for (std::size_t l = 128; l < 256; ++l) {
    if (histogram[l] > histogram[paper]) {
      paper = l;
    }
  }
  std::size_t ink = 0;
  for (std::size_t seen = 0; ink < paper; ++ink) {
    seen += histogram[ink];
    // Stops on the level where the running count reaches one pixel in 2000: in a picture of
    // 1,000,000 pixels, the level holding the 500th darkest.
    if (seen * 2000 >= count) {
      break;
    }
  }
  // The floor of 40 also keeps the division below from dividing by zero when ink and paper are the
  // same level.
  const float span = std::max(float(paper) - float(ink), 40.0f);
  chart.light.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // With ink at 50 and paper at 250, a level of 150 becomes 0.5. Pixels lighter than the paper
    // may reach 1.2, so readers that need 0 to 1 must clamp again, as CutOut does.
    chart.light[i] = std::clamp((float(luma[i]) - float(ink)) / span, 0.0f, 1.2f);
  }
  return chart;
}

// Works in two passes: the first gives pixels provisional labels and records in `parent` which
// ones meet, the second adds each pixel to the blob of its label's root.
std::vector<Blob> SmallBlobs(const ChartLightness& chart, int largest) {
  const int w = chart.width;
  const int h = chart.height;
  // Labels of print runs, row by row, joined with the runs they touch above.
  std::vector<int> label(std::size_t(w) * std::size_t(h), -1);
  std::vector<int> parent;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (chart.At(x, y) >= kPrint) {
        continue;
      }
      const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
      // The left neighbour and the three above are the ones already labelled; together they make
      // the blobs 8-connected.
      int mine = x > 0 ? label[at - 1] : -1;
      if (y > 0) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (x + dx < 0 || x + dx >= w) {
            continue;
          }
          const int above = label[at - std::size_t(w) + std::size_t(dx)];
          if (above < 0) {
            continue;
          }
          if (mine < 0) {
            mine = above;
          } else {
            // Two strokes that began apart meet here, as the arms of a U do at its foot.
            Join(parent, mine, above);
          }
        }
      }
      if (mine < 0) {
        mine = static_cast<int>(parent.size());
        parent.push_back(mine);
      }
      label[at] = mine;
    }
  }
  std::vector<Blob> blobs(parent.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int l = label[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      if (l >= 0) {
        Blob& blob = blobs[std::size_t(Find(parent, l))];
        blob.box.Add(x, y);
        ++blob.pixels;
      }
    }
  }
  std::vector<Blob> small;
  for (const Blob& blob : blobs) {
    // Labels merged into another root have no pixels and are dropped. Both sides must fit, so
    // print touching a long line is dropped along with it.
    if (blob.pixels > 0 && blob.box.Width() <= largest && blob.box.Height() <= largest) {
      small.push_back(blob);
    }
  }
  return small;
}

int Word::Size() const {
  int size = 0;
  for (const Blob& blob : blobs) {
    size = std::max(size, blob.box.Height());
  }
  return size;
}

std::vector<Word> WordsOf(std::vector<Blob> blobs, double gapShare) {
  // The order by left edge lets the inner loop stop early and keeps each word's blobs left to
  // right.
  std::sort(blobs.begin(), blobs.end(),
            [](const Blob& a, const Blob& b) { return a.box.left < b.box.left; });
  const int n = static_cast<int>(blobs.size());
  std::vector<int> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  int tallest = 1;
  for (const Blob& blob : blobs) {
    tallest = std::max(tallest, blob.box.Height());
  }
  for (int i = 0; i < n; ++i) {
    const PixelBox& a = blobs[std::size_t(i)].box;
    for (int j = i + 1; j < n; ++j) {
      const PixelBox& b = blobs[std::size_t(j)].box;
      // The limit uses the tallest blob of the whole set, so no pair that could still join is cut
      // off. With a tallest of 10 and a share of 0.6, it stops once the gap is 7 or more.
      if (b.left > a.right + int(gapShare * tallest) + 1) {
        break;
      }
      const int size = std::max(a.Height(), b.Height());
      const int gap = b.left - a.right - 1;
      const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
      const int smaller = std::min(a.Height(), b.Height());
      // The overlap must be at least three tenths of the smaller height: for heights 10 and 4, two
      // rows join and one does not. The gap is negative for blobs that overlap sideways, which
      // passes.
      if (gap <= gapShare * size && overlap > 0 && overlap * 10 >= smaller * 3) {
        Join(parent, i, j);
      }
    }
  }
  std::vector<Word> words;
  std::vector<int> wordOf(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    const int root = Find(parent, i);
    // A root is its word's leftmost blob, so words come out ordered by left edge.
    if (wordOf[std::size_t(root)] < 0) {
      wordOf[std::size_t(root)] = static_cast<int>(words.size());
      words.emplace_back();
    }
    Word& word = words[std::size_t(wordOf[std::size_t(root)])];
    word.blobs.push_back(blobs[std::size_t(i)]);
    word.box.Add(blobs[std::size_t(i)].box);
  }
  return words;
}

// Clips the box to the picture, turns it, sharpens it if blurred, then enlarges it into a paper
// frame. The result is an empty image when nothing of the box lies inside the picture.
GreyImage CutOut(const ChartLightness& chart, const PixelBox& box, int margin, int quarterTurns,
                 int printHeight, const std::vector<Blob>& keep) {
  const int left = std::max(box.left - margin, 0);
  const int top = std::max(box.top - margin, 0);
  const int right = std::min(box.right + margin, chart.width - 1);
  const int bottom = std::min(box.bottom + margin, chart.height - 1);
  int w = right - left + 1;
  int h = bottom - top + 1;
  if (w <= 0 || h <= 0) {
    return {};
  }
  // The cut-out as it lies, then turned.
  const auto kept = [&](int x, int y) {
    if (keep.empty()) {
      return true;
    }
    for (const Blob& blob : keep) {
      if (x >= blob.box.left - 2 && x <= blob.box.right + 2 && y >= blob.box.top - 2 &&
          y <= blob.box.bottom + 2) {
        return true;
      }
    }
    return false;
  };
  const auto sample = [&](int x, int y) {
    // Print outside the kept blobs reads as plain paper.
    return kept(left + x, top + y) ? std::clamp(chart.At(left + x, top + y), 0.0f, 1.0f) : 1.0f;
  };
  // Brings negative turns into 0 to 3: -1 becomes 3, one turn anticlockwise.
  const int turns = ((quarterTurns % 4) + 4) % 4;
  const int tw = turns % 2 == 0 ? w : h;
  const int th = turns % 2 == 0 ? h : w;
  std::vector<float> turned(std::size_t(tw) * std::size_t(th));
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      int sx = x;
      int sy = y;
      switch (turns) {
        case 1:  // clockwise: the source's left column becomes the top row
          sx = y;
          // For a source 3 wide and 2 high, the turned top row reads source pixels (0, 1) and then
          // (0, 0).
          sy = h - 1 - x;
          break;
        case 2:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 3:
          sx = w - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      turned[std::size_t(y) * std::size_t(tw) + std::size_t(x)] = sample(sx, sy);
    }
  }
  if (chart.blurred) {
    // Unsharp: each pixel pushed away from its 3 by 3 mean, so that a
    // point or a thin stroke the blur greyed stands out again.
    constexpr float k = 1.5f;
    // The means are read from the unsharpened copy, so sharpened pixels do not feed their
    // neighbours. A pixel of 0.6 with a mean of 0.8 becomes 0.3; the outermost pixels stay as they
    // are.
    std::vector<float> sharp = turned;
    for (int y = 1; y + 1 < th; ++y) {
      for (int x = 1; x + 1 < tw; ++x) {
        float sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            sum += turned[std::size_t(y + dy) * std::size_t(tw) + std::size_t(x + dx)];
          }
        }
        const float v = turned[std::size_t(y) * std::size_t(tw) + std::size_t(x)];
        sharp[std::size_t(y) * std::size_t(tw) + std::size_t(x)] =
            std::clamp(v + k * (v - sum / 9), 0.0f, 1.0f);
      }
    }
    turned = std::move(sharp);
  }
  // After an odd number of turns the box's width is the print's height. The margin is left out, as
  // it is not print.
  const int textHeight = std::max(turns % 2 == 0 ? box.Height() : box.Width(), 1);
  // Print is never shrunk: for a height of 32, print 8 pixels high is scaled by 4 and print 40
  // high stays as it is.
  const double scale = std::clamp(double(printHeight) / textHeight, 1.0, 8.0);
  const int frame = std::max(printHeight / 3, 4);
  GreyImage image;
  image.width = int(std::lround(tw * scale)) + 2 * frame;
  image.height = int(std::lround(th * scale)) + 2 * frame;
  image.pixels.assign(std::size_t(image.width) * std::size_t(image.height), 255);
  for (int y = frame; y < image.height - frame; ++y) {
    // Maps pixel centres to pixel centres, so the enlarged print is not shifted. At scale 4 the
    // third row inside the frame falls at 0.125; the clamp holds the outer rows to the cut-out's
    // edge.
    const double fy = std::clamp((y - frame + 0.5) / scale - 0.5, 0.0, th - 1.0);
    const int y0 = int(fy);
    const int y1 = std::min(y0 + 1, th - 1);
    const double ty = fy - y0;
    for (int x = frame; x < image.width - frame; ++x) {
      const double fx = std::clamp((x - frame + 0.5) / scale - 0.5, 0.0, tw - 1.0);
      const int x0 = int(fx);
      const int x1 = std::min(x0 + 1, tw - 1);
      const double tx = fx - x0;
      const auto at = [&](int ax, int ay) {
        return turned[std::size_t(ay) * std::size_t(tw) + std::size_t(ax)];
      };
      // Blends the four surrounding pixels by their nearness, across first and then down.
      const double v = (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) +
                       (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
      image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
  }
  return image;
}

}  // namespace vantrel
