// SPDX-License-Identifier: GPL-3.0-or-later
// The axes finder on charts painted here, read by a scripted reader: each
// label is painted as a row of glyph boxes, as many as its number in the
// script, so that the reader can tell which label a cut-out holds and
// answer its text (right or misread). What is tested is the finder's own
// logic: words, ticks or grid lines, factors, the fit, the lean of a turned
// picture. Reading real print is Tesseract's (platform/ocr's tests) and the
// corpus bench's.
#include "commands/axes_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "commands/axis_ticks.h"
#include "commands/label_words.h"
#include "platform/core/bitmap.h"

namespace vantrel {
namespace {

// A rectangle of ink in the chart's own coordinates (before any turn).
struct Ink {
  double left, top, right, bottom;
};

struct Chart {
  int width = 420;
  int height = 320;
  double degrees = 0;  // turned about the centre, as a scan may be
  std::vector<Ink> inks;
  // A grey panel under the plot (seaborn's, ggplot2's) and white lines on it.
  std::vector<Ink> panel;
  int panelGrey = 235;
  std::vector<Ink> whites;
  // Tick positions as drawn, for the truth.
  std::vector<double> xTicks;
  std::vector<double> yTicks;
};

// A label of `glyphs` boxes 2 by 9 pixels, 2 apart, centred on (cx, cy):
// narrow, so that a label of ten boxes is no wider than its text of four
// characters would be.
void AddLabel(Chart& chart, int glyphs, double cx, double cy, bool rightAligned = false) {
  const double width = glyphs * 2 + (glyphs - 1) * 2;
  const double left = rightAligned ? cx - width : cx - width / 2;
  for (int g = 0; g < glyphs; ++g) {
    chart.inks.push_back({left + g * 4, cy - 4.5, left + g * 4 + 2, cy + 4.5});
  }
}

// The axes of a plot from x 100 to 400 and rows 20 to 260: X ticks at 120 +
// 65 k, Y ticks at rows 240 - 50 k; X labels painted with 1 to 5 boxes, Y
// labels with 6 to 10, ticks outside the axis lines unless `gridOnly`.
Chart AxesChart(bool gridOnly = false) {
  Chart chart;
  chart.inks.push_back({100, 259.5, 400, 260.5});  // X axis line
  chart.inks.push_back({99.5, 20, 100.5, 260.5});  // Y axis line
  for (int k = 0; k < 5; ++k) {
    const double x = 120 + 65 * k;
    chart.xTicks.push_back(x);
    if (gridOnly) {
      chart.inks.push_back({x - 0.5, 20, x + 0.5, 260});
    } else {
      chart.inks.push_back({x - 0.5, 260, x + 0.5, 266});
    }
    AddLabel(chart, k + 1, x, 276);
    const double row = 240 - 50 * k;
    chart.yTicks.push_back(row);
    if (gridOnly) {
      chart.inks.push_back({100, row - 0.5, 400, row + 0.5});
    } else {
      chart.inks.push_back({94, row - 0.5, 100, row + 0.5});
    }
    AddLabel(chart, k + 6, 88, row, true);
  }
  return chart;
}

// How much of each pixel the rectangles cover, turned with the chart, with 8
// by 8 samples a pixel.
std::vector<double> Cover(const Chart& chart, const std::vector<Ink>& inks) {
  std::vector<double> ink(std::size_t(chart.width) * chart.height, 0.0);
  const double a = chart.degrees * M_PI / 180;
  const double cx = chart.width / 2.0;
  const double cy = chart.height / 2.0;
  for (const Ink& r : inks) {
    // The turned rectangle's pixels: its box, each sample turned back.
    const double reach = std::hypot(r.right - r.left, r.bottom - r.top) + 2;
    const double mx = (r.left + r.right) / 2;
    const double my = (r.top + r.bottom) / 2;
    const double px = cx + (mx - cx) * std::cos(a) - (my - cy) * std::sin(a);
    const double py = cy + (mx - cx) * std::sin(a) + (my - cy) * std::cos(a);
    for (int y = std::max(0, int(py - reach)); y < std::min(chart.height, int(py + reach) + 1);
         ++y) {
      for (int x = std::max(0, int(px - reach)); x < std::min(chart.width, int(px + reach) + 1);
           ++x) {
        int inside = 0;
        for (int sy = 0; sy < 8; ++sy) {
          for (int sx = 0; sx < 8; ++sx) {
            // Pixel centres at whole numbers: samples over x - 0.5 to x + 0.5.
            const double ux = x - 0.5 + (sx + 0.5) / 8 - cx;
            const double uy = y - 0.5 + (sy + 0.5) / 8 - cy;
            const double ox = cx + ux * std::cos(a) + uy * std::sin(a);
            const double oy = cy - ux * std::sin(a) + uy * std::cos(a);
            inside += ox >= r.left && ox < r.right && oy >= r.top && oy < r.bottom;
          }
        }
        double& v = ink[std::size_t(y) * chart.width + x];
        v = std::min(1.0, v + inside / 64.0);
      }
    }
  }
  return ink;
}

// Black ink on white paper, over the grey panel and its white lines.
void Paint(const Chart& chart, TBitmap& picture) {
  picture.SetSize(chart.width, chart.height);
  const std::vector<double> ink = Cover(chart, chart.inks);
  const std::vector<double> panel = Cover(chart, chart.panel);
  const std::vector<double> whites = Cover(chart, chart.whites);
  for (std::size_t i = 0; i < ink.size(); ++i) {
    double paper = 255 * (1 - panel[i]) + chart.panelGrey * panel[i];
    paper += (255 - paper) * whites[i];
    const auto l = static_cast<std::uint32_t>(std::lround(paper * (1 - ink[i])));
    picture.Pixels()[i] = 0xFF000000u | l << 16 | l << 8 | l;
  }
}

// Counts the glyph boxes along the cut-out's middle row and answers the
// script's text for that count ("" for a count it has none for).
class ScriptedReader : public TextReader {
 public:
  explicit ScriptedReader(std::map<int, std::string> script) : script_(std::move(script)) {}
  std::string ReadLine(const GreyImage& line, TextSet) override {
    int runs = 0;
    bool dark = false;
    const int y = line.height / 2;
    for (int x = 0; x < line.width; ++x) {
      const bool now = line.At(x, y) < 128;
      runs += now && !dark;
      dark = now;
    }
    const auto found = script_.find(runs);
    return found == script_.end() ? std::string() : found->second;
  }

 private:
  std::map<int, std::string> script_;
};

// X 0 to 40 by 10, Y 0 to 2 by 0.5 (with as many characters as the labels
// have boxes, near enough: a word of far more blobs is no label).
std::map<int, std::string> Script() {
  return {{1, "0"},    {2, "10"},   {3, "20"},   {4, "30"},   {5, "40"},
          {6, "0.00"}, {7, "0.50"}, {8, "1.00"}, {9, "1.50"}, {10, "2.00"}};
}

// The worst miss of a found axis against the painted ticks over the plot,
// in pixels: each tick's value line must pass through its tick.
double WorstMiss(const Chart& chart, const FoundAxis& found, Axis axis, int height) {
  Calibration calibration;
  calibration.ReplaceAxis(axis, found.points, found.scale, found.kind, found.lean);
  const AxisFit* fit = calibration.Fit(axis);
  if (fit == nullptr) {
    return HUGE_VAL;
  }
  const double a = chart.degrees * M_PI / 180;
  const double cx = chart.width / 2.0;
  const double cy = chart.height / 2.0;
  const auto turned = [&](double x, double y) {
    return std::pair(cx + (x - cx) * std::cos(a) - (y - cy) * std::sin(a),
                     cy + (x - cx) * std::sin(a) + (y - cy) * std::cos(a));
  };
  const std::vector<double>& ticks = axis == Axis::X ? chart.xTicks : chart.yTicks;
  const double step = axis == Axis::X ? 10 : 0.5;
  const double pitch = axis == Axis::X ? 65 : 50;
  double worst = 0;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    for (const double across : {20.0, 140.0, 260.0}) {
      const auto [x, y] =
          axis == Axis::X ? turned(ticks[k], across) : turned(across * 300 / 240 + 100, ticks[k]);
      const double value = fit->ValueAt(x, height - y);
      worst = std::max(worst, std::abs(value - step * double(k)) / step * pitch);
    }
  }
  return worst;
}

TEST(FindAxes, ReadsTheLabelsBesideTheirTicksAndFitsThem) {
  for (const bool gridOnly : {false, true}) {
    const Chart chart = AxesChart(gridOnly);
    TBitmap picture;
    Paint(chart, picture);
    ScriptedReader reader(Script());
    const FoundAxes found = FindAxes(picture, reader);
    for (const Axis axis : {Axis::X, Axis::Y}) {
      const FoundAxis& a = found.Of(axis);
      ASSERT_TRUE(a.Found()) << gridOnly << " " << AxisName(axis) << " " << int(a.problem);
      EXPECT_EQ(a.points.size(), 5u);
      EXPECT_EQ(a.scale, AxisScale::Linear);
      EXPECT_EQ(a.lean, AxisLean{});
      EXPECT_LT(WorstMiss(chart, a, axis, picture.Height()), 0.1) << AxisName(axis);
    }
    EXPECT_EQ(found.labels.size(), 10u);
  }
}

// seaborn's dark grid: no tick marks, no axis lines, the labels beside a
// grey panel whose white grid lines (a little lighter than the panel only)
// stand in for the ticks; the panel's edge is no line.
TEST(FindAxes, WhiteGridLinesOnAGreyPanelStandInForTicks) {
  Chart chart;
  chart.panel = {{100, 20, 400, 260}};
  for (int k = 0; k < 5; ++k) {
    // Between pixels (on the painter's eighths), as a renderer drawing where
    // the values are puts them.
    const double x = 120.25 + 65 * k;
    chart.xTicks.push_back(x);
    chart.whites.push_back({x - 0.5, 20, x + 0.5, 260});
    AddLabel(chart, k + 1, x, 270);
    const double row = 240.375 - 50 * k;
    chart.yTicks.push_back(row);
    chart.whites.push_back({100, row - 0.5, 400, row + 0.5});
    AddLabel(chart, k + 6, 94, row, true);
  }
  TBitmap picture;
  Paint(chart, picture);
  ScriptedReader reader(Script());
  const FoundAxes found = FindAxes(picture, reader);
  for (const Axis axis : {Axis::X, Axis::Y}) {
    const FoundAxis& a = found.Of(axis);
    ASSERT_TRUE(a.Found()) << AxisName(axis) << " " << int(a.problem);
    EXPECT_EQ(a.points.size(), 5u);
    EXPECT_LT(WorstMiss(chart, a, axis, picture.Height()), 0.1) << AxisName(axis);
  }
  // The first X label's value at the panel's left edge: no line there.
  const ChartLightness light = LightnessOf(picture);
  EXPECT_FALSE(GridLineBeside(light, Axis::X, PixelBox{96, 266, 104, 274}, 9).has_value());
  const std::optional<TickPoint> line = GridLineBeside(light, Axis::X, {116, 266, 124, 274}, 9);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->x, 120.25, 0.02);
}

// A dashed curve's pieces over the plot make rows and columns of more words
// than the labels' (more than the finder tries): the row under them all and
// the column left of them, where tick labels lie, are tried as well.
TEST(FindAxes, TheOutermostRowAndColumnAreTriedBesideLongerOnes) {
  Chart chart = AxesChart();
  for (int row = 0; row < 5; ++row) {
    for (int k = 0; k < 9; ++k) {
      const double x = 135 + 30 * k, y = 60 + 30 * row;
      chart.inks.push_back({x, y - 3.5, x + 2, y + 3.5});
    }
  }
  TBitmap picture;
  Paint(chart, picture);
  ScriptedReader reader(Script());
  const FoundAxes found = FindAxes(picture, reader);
  for (const Axis axis : {Axis::X, Axis::Y}) {
    ASSERT_TRUE(found.Of(axis).Found()) << AxisName(axis) << " " << int(found.Of(axis).problem);
    EXPECT_EQ(found.Of(axis).points.size(), 5u);
  }
}

// Rows of words none of which reads (a scan's specks, a chart of text): the
// finder reads at most kMostReads cut-outs, each once, and refuses.
TEST(FindAxes, ReadsAtMostSoManyCutOuts) {
  Chart chart;
  chart.width = 900;
  chart.height = 260;
  for (int row = 0; row < 7; ++row) {
    for (int k = 0; k < 34; ++k) {
      // Four glyphs each 7 or 9 high and 2 or 3 wide, by the word's number
      // in base 4: no two cut-outs alike.
      int code = row * 34 + k;
      double x = 20 + 25 * k;
      const double y = 30 + 30 * row;
      for (int g = 0; g < 4; ++g, code /= 4) {
        const double half = code % 2 ? 4.5 : 3.5;
        const double width = code / 2 % 2 ? 3 : 2;
        chart.inks.push_back({x, y - half, x + width, y + half});
        x += width + 2;
      }
    }
  }
  TBitmap picture;
  Paint(chart, picture);
  struct Counting : TextReader {
    int reads = 0;
    std::string ReadLine(const GreyImage&, TextSet) override {
      ++reads;
      return "";
    }
  } reader;
  const FoundAxes found = FindAxes(picture, reader);
  EXPECT_FALSE(found.Of(Axis::X).Found());
  EXPECT_FALSE(found.Of(Axis::Y).Found());
  EXPECT_GT(reader.reads, kMostReads / 2);
  EXPECT_LE(reader.reads, kMostReads) << reader.reads;
}

TEST(FindAxes, AMisreadLabelIsLeftOutAndShownRejected) {
  const Chart chart = AxesChart();
  TBitmap picture;
  Paint(chart, picture);
  std::map<int, std::string> script = Script();
  script[3] = "70";  // 20 misread
  script[9] = "";    // 1.5 not read at all
  ScriptedReader reader(script);
  const FoundAxes found = FindAxes(picture, reader);
  ASSERT_TRUE(found.Of(Axis::X).Found());
  EXPECT_EQ(found.Of(Axis::X).points.size(), 4u);
  ASSERT_TRUE(found.Of(Axis::Y).Found());
  EXPECT_EQ(found.Of(Axis::Y).points.size(), 4u);
  int rejected = 0;
  int unread = 0;
  for (const FoundLabel& label : found.labels) {
    rejected += label.use == LabelUse::Rejected && label.text == "70";
    unread += label.use == LabelUse::Unread && label.axis == Axis::Y;
  }
  EXPECT_EQ(rejected, 1);
  EXPECT_EQ(unread, 1);
}

// Labels that lost their points, as the line's others show its decimals:
// "100" is 1.00, and "050", which no program prints, 0.50.
TEST(FindAxes, ALabelThatLostItsPointIsReadWithTheLinesDecimals) {
  const Chart chart = AxesChart();
  TBitmap picture;
  Paint(chart, picture);
  std::map<int, std::string> script = Script();
  script[7] = "050";
  script[8] = "100";
  ScriptedReader reader(script);
  const FoundAxes found = FindAxes(picture, reader);
  const FoundAxis& y = found.Of(Axis::Y);
  ASSERT_TRUE(y.Found()) << int(y.problem);
  std::vector<double> values;
  for (const AxisPoint& p : y.points) {
    values.push_back(p.value);
  }
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<double>{0, 0.5, 1, 1.5, 2}));
}

TEST(FindAxes, RefusesAnAxisItCannotBeSureOf) {
  struct RefusalCase {
    const char* what;
    std::map<int, std::string> changes;
    Axis axis;
    FindProblem problem;
  };
  const RefusalCase cases[] = {
      {"two labels read", {{1, ""}, {2, ""}, {3, ""}}, Axis::X, FindProblem::TooFewAgree},
      {"three read at one end of five", {{4, ""}, {5, ""}}, Axis::X, FindProblem::ShortSpan},
      {"thousands or thousandths",
       {{6, "0"}, {7, "1,000"}, {8, "2,000"}, {9, "3,000"}, {10, "4,000"}},
       Axis::Y,
       FindProblem::TwoReadings},
      // 0.0, 2.5, 5.0, 7.5, 10.0 with their points lost fit as well.
      {"points lost beside a label that shows its decimals",
       {{1, "0.0"}, {2, "25"}, {3, "50"}, {4, "75"}, {5, "100"}},
       Axis::X,
       FindProblem::TwoReadings},
  };
  const Chart chart = AxesChart();
  TBitmap picture;
  Paint(chart, picture);
  for (const RefusalCase& c : cases) {
    std::map<int, std::string> script = Script();
    for (const auto& [count, text] : c.changes) {
      script[count] = text;
    }
    ScriptedReader reader(script);
    const FoundAxes found = FindAxes(picture, reader);
    EXPECT_EQ(found.Of(c.axis).problem, c.problem) << c.what;
    EXPECT_TRUE(found.Of(c.axis).points.empty()) << c.what;
  }
  // Read with their points, the same labels are found.
  std::map<int, std::string> script = Script();
  script[1] = "0.0";
  script[2] = "2.5";
  script[3] = "5.0";
  script[4] = "7.5";
  script[5] = "10.0";
  ScriptedReader reader(script);
  const FoundAxes found = FindAxes(picture, reader);
  ASSERT_TRUE(found.Of(Axis::X).Found()) << int(found.Of(Axis::X).problem);
  EXPECT_EQ(found.Of(Axis::X).points.back().value, 10);
}

TEST(FindAxes, AFactorAtTheAxisEndMultipliesItsLabels) {
  Chart chart = AxesChart();
  AddLabel(chart, 11, 358, 292);  // below the last X label, at the axis' end
  TBitmap picture;
  Paint(chart, picture);
  std::map<int, std::string> script = Script();
  script[11] = "1e3";
  {
    ScriptedReader reader(script);
    const FoundAxes found = FindAxes(picture, reader);
    ASSERT_TRUE(found.Of(Axis::X).Found());
    EXPECT_EQ(found.Of(Axis::X).points.back().value, 40000);
    EXPECT_EQ(found.Of(Axis::X).factorText, std::optional<std::string>("1e3"));
  }
  // A text there that is no factor: the labels' scale is unknown.
  script[11] = "Time";
  {
    ScriptedReader reader(script);
    EXPECT_EQ(FindAxes(picture, reader).Of(Axis::X).problem, FindProblem::UnreadFactor);
  }
  // A stroke there, one blob no wider than the print (a curve's end, a tick
  // beyond the last label), is no factor, whatever it reads as.
  Chart stroke = AxesChart();
  stroke.inks.push_back({392, 285, 394, 294});
  Paint(stroke, picture);
  script[1] = "Time";  // the reader's answer for one glyph, the stroke's too
  ScriptedReader reader(script);
  const FoundAxes found = FindAxes(picture, reader);
  EXPECT_TRUE(found.Of(Axis::X).Found()) << int(found.Of(Axis::X).problem);
  EXPECT_EQ(found.Of(Axis::X).factorText, std::nullopt);
}

// A speck above the line at a label's end (a piece small grey print broke
// off a glyph) that reads as nothing: the label is read whole, not as a
// power whose exponent went unread.
TEST(FindAxes, NothingReadAboveTheLineIsAPieceOfTheLabel) {
  Chart chart = AxesChart();
  // After the Y label of 0.5 (7 boxes right-aligned at 88, row 190), as far
  // off as its boxes are apart.
  chart.inks.push_back({90, 185.5, 92, 188.5});
  TBitmap picture;
  Paint(chart, picture);
  std::map<int, std::string> script = Script();
  script[1] = "";  // the speck's own reading (and X's first label's)
  ScriptedReader reader(script);
  const FoundAxes found = FindAxes(picture, reader);
  int seen = 0;
  for (const FoundLabel& label : found.labels) {
    if (label.axis == Axis::Y && label.box.right >= 90) {
      EXPECT_EQ(label.text, "0.50");
      EXPECT_EQ(label.use, LabelUse::Used);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 1);
  ASSERT_TRUE(found.Of(Axis::Y).Found());
  EXPECT_EQ(found.Of(Axis::Y).points.size(), 5u);
}

// A word whose blobs the text read cannot make: letters the reader's list of
// number characters left out ("model 2" read as "2") are no label.
TEST(WithMarks, AWordOfFarMoreBlobsThanCharactersIsNoLabel) {
  const auto word = [](int blobs) {
    Word w;
    for (int i = 0; i < blobs; ++i) {
      w.blobs.push_back({{4 * i, 0, 4 * i + 1, 8}, 18});
      w.box.Add(w.blobs.back().box);
    }
    return w;
  };
  EXPECT_EQ(WithMarks(word(1), "2"), std::optional<std::string>("2"));
  EXPECT_EQ(WithMarks(word(3), "2"), std::optional<std::string>("2"));  // a glyph in pieces
  EXPECT_EQ(WithMarks(word(6), "2"), std::nullopt);
  EXPECT_EQ(WithMarks(word(7), "50%"), std::optional<std::string>("50%"));
  EXPECT_EQ(WithMarks(word(12), "1e3"), std::nullopt);
  Word wide = word(2);  // "fit 2": its letters joined in one blob
  wide.box.left -= 20;
  EXPECT_EQ(WithMarks(wide, "2"), std::nullopt);
}

// An exponent's minus, a short bar before its digits that the reader drops
// at that size, as the blobs show it: 10⁻² is not read as 10².
TEST(ReadWord, AnExponentKeepsTheMinusItsBlobsShow) {
  for (const bool minus : {false, true}) {
    Chart chart;
    chart.width = 60;
    chart.height = 30;
    chart.inks = {{19.5, 9.5, 25.5, 18.5},  // "10"
                  {33.5, 3.5, 35.5, 9.5},   // the exponent's digit, in two pieces
                  {36.5, 3.5, 38.5, 9.5}};
    if (minus) {
      chart.inks.push_back({28.5, 6.5, 32.5, 7.5});
    }
    TBitmap picture;
    Paint(chart, picture);
    const ChartLightness light = LightnessOf(picture);
    Word word;
    for (const Ink& ink : chart.inks) {
      const PixelBox box{int(ink.left + 0.5), int(ink.top + 0.5), int(ink.right - 0.5),
                         int(ink.bottom - 0.5)};
      word.blobs.push_back({box, box.Width() * box.Height()});
    }
    std::sort(word.blobs.begin(), word.blobs.end(),
              [](const Blob& a, const Blob& b) { return a.box.left < b.box.left; });
    for (const Blob& blob : word.blobs) {
      word.box.Add(blob.box);
    }
    // One run for the base, two or three (with the bar) for the exponent.
    ScriptedReader reader({{1, "10"}, {2, "2"}, {3, "2"}});
    EXPECT_EQ(ReadWord(light, reader, word, Writing::Level, TextSet::Numbers),
              minus ? "10^-2" : "10^2");
  }
}

// On a scan (a blurred picture) the cut-out for the reader is sharpened: a
// decimal point the blur left grey among paper comes out darker, the paper
// beside it stays paper.
TEST(CutOut, SharpensABlurredPicturesPrint) {
  ChartLightness chart;
  chart.width = 20;
  chart.height = 12;
  chart.light.assign(20 * 12, 1.0f);
  chart.light[6 * 20 + 10] = 0.6f;  // the point's middle
  for (const int d : {-1, 1}) {
    chart.light[6 * 20 + 10 + d] = 0.85f;
    chart.light[(6 + d) * 20 + 10] = 0.85f;
  }
  const PixelBox box{8, 4, 12, 8};
  const auto middle = [&](const GreyImage& image) {
    return image.At(image.width / 2, image.height / 2);
  };
  const GreyImage plain = CutOut(chart, box, 1, 0, 5, {});
  chart.blurred = true;
  const GreyImage sharp = CutOut(chart, box, 1, 0, 5, {});
  EXPECT_LT(middle(sharp) + 40, middle(plain));
  EXPECT_EQ(sharp.At(sharp.width - 1, 0), 255);
}

// Turned pictures, with 6 ticks a side or 5 (X 0 to 50 by 10 in 1 to 6
// boxes; Y 10.00 to 12.50 by 0.5 in 7 to 12), in a frame or on two axis
// lines only.
struct TurnedChart {
  Chart chart;
  std::map<int, std::string> script;
};
TurnedChart Turned(double degrees, int ticks, bool framed) {
  TurnedChart turned;
  Chart& chart = turned.chart;
  chart.degrees = degrees;
  chart.inks = {{100, 259.5, 400, 260.5}, {99.5, 20, 100.5, 260.5}};
  if (framed) {
    chart.inks.push_back({100, 19.5, 400, 20.5});
    chart.inks.push_back({399.5, 20, 400.5, 260.5});
  }
  for (int k = 0; k < ticks; ++k) {
    const double x = 120 + 260.0 / (ticks - 1) * k;
    chart.xTicks.push_back(x);
    chart.inks.push_back({x - 0.5, 260, x + 0.5, 266});
    AddLabel(chart, k + 1, x, 276);
    turned.script[k + 1] = std::to_string(10 * k);
    const double row = 240 - 200.0 / (ticks - 1) * k;
    chart.yTicks.push_back(row);
    chart.inks.push_back({94, row - 0.5, 100, row + 0.5});
    AddLabel(chart, k + 7, 88, row, true);
    turned.script[k + 7] = std::to_string(10 + k / 2) + (k % 2 ? ".50" : ".00");
  }
  return turned;
}

// A turned picture's axes are found where a frame's sides, far apart, tell
// how its lines lean and fan out (its perspective), and where its ticks,
// whose places the blur of a scan leaves uncertain, are many enough over the
// row: with five a fit's spread at the row's ends may reach a pixel. On two
// axis lines only, the perspective is not known, and whatever the labels the
// axes could be pixels off over the plot: both are refused.
TEST(FindAxes, ATurnedPictureIsFoundOnlyInAFrameAndFromEnoughTicks) {
  struct Case {
    double degrees;
    int ticks;
    bool framed;
    FindProblem problem;  // None: found
  };
  for (const Case& c :
       {Case{0.8, 6, false, FindProblem::Turned}, Case{-0.6, 6, false, FindProblem::Turned},
        Case{0.7, 5, true, FindProblem::ShortSpan}, Case{0.7, 6, true, FindProblem::None},
        Case{-0.6, 6, true, FindProblem::None}}) {
    const TurnedChart turned = Turned(c.degrees, c.ticks, c.framed);
    const Chart& chart = turned.chart;
    TBitmap picture;
    Paint(chart, picture);
    ScriptedReader reader(turned.script);
    const FoundAxes found = FindAxes(picture, reader);
    for (const Axis axis : {Axis::X, Axis::Y}) {
      const FoundAxis& a = found.Of(axis);
      ASSERT_EQ(a.problem, c.problem) << c.degrees << " " << c.ticks << " " << AxisName(axis);
      if (c.problem != FindProblem::None) {
        EXPECT_TRUE(a.points.empty());
        continue;
      }
      EXPECT_NE(a.lean, AxisLean{});
      // Each tick's value line through its tick, across the plot, within
      // half a pixel (the ticks are moved back a quarter, as a scan's are).
      Calibration calibration;
      calibration.ReplaceAxis(axis, a.points, a.scale, a.kind, a.lean);
      const AxisFit* fit = calibration.Fit(axis);
      ASSERT_NE(fit, nullptr);
      const double t = c.degrees * M_PI / 180;
      const double cx = chart.width / 2.0, cy = chart.height / 2.0;
      const std::vector<double>& places = axis == Axis::X ? chart.xTicks : chart.yTicks;
      const double pitch = (axis == Axis::X ? 260.0 : 200.0) / (c.ticks - 1);
      const double step = axis == Axis::X ? 10 : 0.5;
      for (std::size_t k = 0; k < places.size(); ++k) {
        for (const double across : {30.0, 250.0}) {
          const double ox = axis == Axis::X ? places[k] : across + 100;
          const double oy = axis == Axis::X ? across : places[k];
          const double x = cx + (ox - cx) * std::cos(t) - (oy - cy) * std::sin(t);
          const double y = cy + (ox - cx) * std::sin(t) + (oy - cy) * std::cos(t);
          const double value = (axis == Axis::X ? 0 : 10) + step * double(k);
          EXPECT_NEAR(fit->ValueAt(x, picture.Height() - y), value, 0.5 * step / pitch)
              << c.degrees << " " << AxisName(axis) << " " << k << " " << across;
        }
      }
    }
  }
}

// A stroke beside a label in place of its tick (an error bar across the
// axis line), off the steps of the others: among five ticks on the steps it
// is another stroke, and the axis is found from the others; among four the
// fit could be the one that misses, and the axis is refused.
TEST(FindAxes, OneTickOffTheStepsAmongManyIsAnotherStroke) {
  for (const int ticks : {5, 6}) {
    TurnedChart straight = Turned(0, ticks, true);
    Chart& chart = straight.chart;
    const double x = chart.xTicks[2];
    for (Ink& ink : chart.inks) {
      if (ink.left == x - 0.5 && ink.top == 260) {
        ink.left += 4;
        ink.right += 4;
      }
    }
    TBitmap picture;
    Paint(chart, picture);
    ScriptedReader reader(straight.script);
    const FoundAxes found = FindAxes(picture, reader);
    const FoundAxis& a = found.Of(Axis::X);
    if (ticks == 5) {
      EXPECT_EQ(a.problem, FindProblem::UnevenSteps);
      continue;
    }
    ASSERT_TRUE(a.Found()) << int(a.problem);
    EXPECT_EQ(a.points.size(), 5u);
  }
}

TEST(LeanOfLines, MeasuresHowUprightAndLevelLinesLean) {
  Chart chart;
  chart.inks = {{100, 20, 101, 300}, {350, 20, 351, 300}, {40, 200, 400, 201}};
  for (const double degrees : {0.0, 1.0, -0.6, 0.3}) {
    chart.degrees = degrees;
    TBitmap picture;
    Paint(chart, picture);
    const ChartLightness light = LightnessOf(picture);
    const std::optional<AxisLean> upright = LeanOfLines(light, Axis::X);
    const std::optional<AxisLean> level = LeanOfLines(light, Axis::Y);
    ASSERT_TRUE(upright && level) << degrees;
    // Turned clockwise on the screen (rows down): x grows up the picture.
    const double t = std::tan(degrees * M_PI / 180);
    EXPECT_NEAR(upright->lean, t, 0.001) << degrees;
    EXPECT_NEAR(level->lean, -t, 0.001) << degrees;
  }
  TBitmap blank;
  blank.SetSize(100, 80);
  EXPECT_EQ(LeanOfLines(LightnessOf(blank), Axis::X), std::nullopt);
}

// A chart drawn straight: a long line on one pixel column says the picture
// is not turned, whatever stretches of curves that look straight lean.
TEST(LeanOfLines, NoneWhereALineLiesOnThePixelGrid) {
  Chart chart;
  chart.inks = {{99.5, 20, 100.5, 300}};
  for (int row = 20; row < 300; ++row) {
    for (const double x : {180.0, 260.0}) {  // two lines leaning by 0.01
      const double at = x + 0.01 * (row - 20);
      chart.inks.push_back({at - 0.5, double(row), at + 0.5, row + 1.0});
    }
  }
  TBitmap picture;
  Paint(chart, picture);
  EXPECT_EQ(LeanOfLines(LightnessOf(picture), Axis::X), AxisLean{});
  // Without the straight one the leaning lines tell their lean.
  chart.inks.erase(chart.inks.begin());
  Paint(chart, picture);
  const std::optional<AxisLean> lean = LeanOfLines(LightnessOf(picture), Axis::X);
  ASSERT_TRUE(lean);
  EXPECT_NEAR(lean->lean, -0.01, 0.002);
}

// A curve beyond the axis line, over the band above an X label, does not
// move the tick under the line.
TEST(TickBeside, TakesTheTicksOwnStrokeOnly) {
  Chart chart;
  chart.inks = {{100, 259.5, 400, 260.5}, {199.5, 260, 200.5, 266}};
  AddLabel(chart, 2, 200, 276);
  TBitmap picture;
  Paint(chart, picture);
  const ChartLightness light = LightnessOf(picture);
  const PixelBox label{192, 271, 207, 280};
  const std::optional<TickPoint> alone = TickBeside(light, Axis::X, label, 9);
  ASSERT_TRUE(alone);
  EXPECT_NEAR(alone->x, 200, 0.02);
  chart.inks.push_back({200.5, 246, 200.9, 258});  // a thin curve, fainter than the tick
  Paint(chart, picture);
  const std::optional<TickPoint> crossed = TickBeside(LightnessOf(picture), Axis::X, label, 9);
  ASSERT_TRUE(crossed);
  EXPECT_NEAR(crossed->x, 200, 0.02);
}

}  // namespace
}  // namespace vantrel
