// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/axis_dates.h"
#include "support/expect_error.h"

namespace vantrel {
namespace {

using testing::Thrown;

// The problem `action` is refused with; None when it is not refused.
template <class Action>
AxesProblem ProblemOf(Action&& action) {
  const std::optional<EAxesError> error = Thrown<EAxesError>(std::forward<Action>(action));
  return error ? error->Fault().problem : AxesProblem::None;
}

TEST(ParseAxisValue, TakesDecimalsWithPointOrCommaAndAnExponent) {
  const std::pair<const char*, double> cases[] = {
      {"1.5", 1.5}, {"1,5", 1.5}, {"-2,5E+4", -25000}, {"1e-3", 0.001}, {" 42 ", 42},
      {".5", 0.5},  {"5.", 5},    {"+7", 7},           {"0", 0},        {"-0,125", -0.125},
      {"3E2", 300}, {"0.1", 0.1}, {"1e308", 1e308},    {"007", 7},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(ParseAxisValue(text), std::optional<double>(value)) << text;
  }
}

TEST(ParseAxisValue, RefusesEverythingElse) {
  for (const char* text :
       {"",   " ",   "abc", "1.2.3", "1,5,0", "1.5,0", "inf", "nan", "-inf", "0x10", "$10",
        "1e", "1e+", "e5",  "1 000", "1e400", ",",     "-",   "+-1", "1.5x", "１"}) {
    EXPECT_EQ(ParseAxisValue(text), std::nullopt) << text;
  }
}

TEST(ShortestText, ReadsBackAsTheSameDoubleWithAPoint) {
  EXPECT_EQ(ShortestText(0.1), "0.1");
  EXPECT_EQ(ShortestText(-2.5), "-2.5");
  EXPECT_EQ(ShortestText(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(ShortestText(100), "100");
  EXPECT_EQ(ShortestText(1e-300), "1e-300");
}

// A chart drawn on a 500 by 400 picture: the X axis from pixel 50 (value
// 0) to pixel 450 (value 200), ticks every 100 pixels; the Y axis from height
// 30 (value -10) to height 330 (value 20).
TEST(FitAxis, TwoPointsGiveTheAlignedLinearAxis) {
  const AxisFit x = FitAxis(Axis::X, AxisScale::Linear, {{50, 30, 0}, {450, 30, 200}});
  EXPECT_FALSE(x.plane);
  for (const auto& [pixel, value] : std::vector<std::pair<int, double>>{
           {50, 0}, {150, 50}, {250, 100}, {450, 200}, {0, -25}, {499, 224.5}}) {
    // The height does not matter for an aligned X axis.
    EXPECT_DOUBLE_EQ(x.ValueAt(pixel, 1), value) << pixel;
    EXPECT_DOUBLE_EQ(x.ValueAt(pixel, 400), value) << pixel;
  }
  const AxisFit y = FitAxis(Axis::Y, AxisScale::Linear, {{50, 30, -10}, {50, 330, 20}});
  for (const auto& [height, value] :
       std::vector<std::pair<int, double>>{{30, -10}, {130, 0}, {330, 20}, {1, -12.9}}) {
    EXPECT_NEAR(y.ValueAt(0, height), value, 1e-12) << height;
    EXPECT_NEAR(y.ValueAt(499, height), value, 1e-12) << height;
  }
  EXPECT_EQ(x.Residual({150, 30, 50}), 0);
  EXPECT_DOUBLE_EQ(x.Residual({150, 30, 51}), 2);  // half a unit per pixel
}

// Values between and beyond an aligned fit's two points come from the points
// themselves, not from a rounded slope: the decimal a user expects, where a
// slope of 0.02 gave 0.3599999999999999 for 0.36.
TEST(FitAxis, AlignedFitsGiveTheNearestDoubleOfTheExactValue) {
  struct Case {
    Axis axis;
    AxisScale scale;
    AxisPoint p;
    AxisPoint q;
    int at;  // pixel column (X) or height (Y)
    double value;
  };
  const Case cases[] = {
      {Axis::Y, AxisScale::Linear, {40, 100, 0}, {40, 300, 4}, 118, 0.36},
      {Axis::Y, AxisScale::Linear, {40, 100, 0}, {40, 300, 4}, 70, -0.6},
      {Axis::X, AxisScale::Linear, {0, 9, 1990}, {500, 9, 2015}, 30, 1991.5},
      {Axis::X, AxisScale::Linear, {10, 9, 0.1}, {20, 9, 0.2}, 13, 0.13},
      {Axis::Y, AxisScale::Logarithmic, {5, 0, 1}, {5, 300, 1000}, 300, 1000},
      {Axis::Y, AxisScale::Logarithmic, {5, 0, 1}, {5, 300, 1000}, 200, 100},
  };
  for (const Case& c : cases) {
    const AxisFit fit = FitAxis(c.axis, c.scale, {c.p, c.q});
    const bool y = c.axis == Axis::Y;
    // The other coordinate does not count.
    for (const int other : {0, 333}) {
      EXPECT_EQ(fit.ValueAt(y ? other : c.at, y ? c.at : other), c.value)
          << (y ? "Y at height " : "X at x ") << c.at;
    }
  }
}

// A logarithmic Y axis over three decades: 1 at height 20, 1000 at height
// 320, so each decade takes 100 pixels.
TEST(FitAxis, LogarithmicAxisIsLinearInTheDecades) {
  const AxisFit y = FitAxis(Axis::Y, AxisScale::Logarithmic, {{40, 20, 1}, {40, 320, 1000}});
  EXPECT_NEAR(y.ValueAt(40, 120), 10, 1e-12);
  EXPECT_NEAR(y.ValueAt(40, 220), 100, 1e-10);
  EXPECT_NEAR(y.ValueAt(40, 170), std::sqrt(10.0) * 10, 1e-10);
  // 10 at height 130 misses by 10 pixels of the 100 a decade takes.
  EXPECT_NEAR(y.Residual({40, 130, 10}), 10, 1e-9);
  // The same points on a linear axis give other values.
  const AxisFit linear = FitAxis(Axis::Y, AxisScale::Linear, {{40, 20, 1}, {40, 320, 1000}});
  EXPECT_NEAR(linear.ValueAt(40, 120), 334, 1e-9);
}

// A scan rotated by 2 degrees: chart values (u from 0 to 100, v from 0 to
// 1000) are drawn at pixels turned about the picture's centre, each point
// rounded to its pixel as a user's click would be.
struct RotatedChart {
  static constexpr double kAngle = 2 * std::numbers::pi / 180;
  // Unrotated: u 0..100 over pixels 100..700, v 0..1000 over heights 50..550.
  static std::pair<double, double> Pixel(double u, double v) {
    const double px = 100 + u * 6 - 400;
    const double ph = 50 + v * 0.5 - 300;
    return {400 + px * std::cos(kAngle) - ph * std::sin(kAngle),
            300 + px * std::sin(kAngle) + ph * std::cos(kAngle)};
  }
  static AxisPoint Point(double u, double v, double value) {
    const auto [x, h] = Pixel(u, v);
    return {static_cast<double>(std::lround(x)), static_cast<double>(std::lround(h)), value};
  }
};

TEST(FitAxis, FourPointsOfARotatedScanGiveAPlaneThatRecoversTheValues) {
  // Ticks at the plot's four corners and along its edges.
  const std::vector<AxisPoint> xPoints = {
      RotatedChart::Point(0, 0, 0), RotatedChart::Point(100, 0, 100),
      RotatedChart::Point(0, 1000, 0), RotatedChart::Point(100, 1000, 100)};
  const std::vector<AxisPoint> yPoints = {
      RotatedChart::Point(0, 0, 0), RotatedChart::Point(0, 1000, 1000),
      RotatedChart::Point(100, 0, 0), RotatedChart::Point(50, 1000, 1000)};
  const AxisFit x = FitAxis(Axis::X, AxisScale::Linear, xPoints);
  const AxisFit y = FitAxis(Axis::Y, AxisScale::Linear, yPoints);
  ASSERT_TRUE(x.plane);
  ASSERT_TRUE(y.plane);
  double worstX = 0;
  double worstY = 0;
  for (double u = 0; u <= 100; u += 12.5) {
    for (double v = 0; v <= 1000; v += 125) {
      const auto [px, ph] = RotatedChart::Pixel(u, v);
      worstX = std::max(worstX, std::abs(x.ValueAt(px, ph) - u));
      worstY = std::max(worstY, std::abs(y.ValueAt(px, ph) - v));
    }
  }
  EXPECT_LT(worstX, 0.005 * 100);
  EXPECT_LT(worstY, 0.005 * 1000);
  // Two points along the bottom edge, taken as aligned, miss the top left
  // corner by more than five times that: the plane is what straightens the scan.
  const AxisFit aligned = FitAxis(Axis::X, AxisScale::Linear, {xPoints[0], xPoints[1]});
  const auto [topX, topH] = RotatedChart::Pixel(0, 1000);
  EXPECT_GT(std::abs(aligned.ValueAt(topX, topH) - 0), 5 * 0.005 * 100);
}

// Worked by hand: x = a + bx * px + bh * h over (0,0) 0, (10,0) 10, (0,10) 0,
// (10,10) 12 gives bx = 1.1, bh = 0.1, a = -0.5; every point is missed by 0.5
// in value, which is 0.5 / sqrt(1.1^2 + 0.1^2) pixels.
TEST(FitAxis, ResidualsAreTheMissInPixelsAlongTheSteepestWay) {
  const std::vector<AxisPoint> points = {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}, {10, 10, 12}};
  const AxisFit fit = FitAxis(Axis::X, AxisScale::Linear, points);
  EXPECT_NEAR(fit.a, -0.5, 1e-15);
  EXPECT_NEAR(fit.bx, 1.1, 1e-15);
  EXPECT_NEAR(fit.bh, 0.1, 1e-15);
  for (const AxisPoint& p : points) {
    EXPECT_NEAR(fit.Residual(p), 0.5 / std::sqrt(1.22), 1e-14) << p.x << "," << p.height;
  }
  EXPECT_NEAR(fit.Residual({5, 5, 5.5}), 0, 1e-14);
}

TEST(FitAxis, DegenerateSetsGiveTheirProblemAndNoFit) {
  struct Case {
    Axis axis;
    AxisScale scale;
    std::vector<AxisPoint> points;
    AxesProblem problem;
  };
  using enum AxesProblem;
  const Case cases[] = {
      {Axis::X, AxisScale::Linear, {}, TooFewPoints},
      {Axis::X, AxisScale::Linear, {{5, 5, 1}}, TooFewPoints},
      {Axis::X, AxisScale::Linear, {{5, 5, 1}, {5, 90, 2}}, SameColumn},
      {Axis::Y, AxisScale::Linear, {{5, 5, 1}, {80, 5, 2}}, SameHeight},
      {Axis::X, AxisScale::Linear, {{5, 5, 1}, {5, 5, 2}}, SameColumn},
      {Axis::X, AxisScale::Linear, {{0, 0, 0}, {10, 10, 1}, {30, 30, 2}}, OnOneLine},
      {Axis::Y, AxisScale::Linear, {{0, 7, 0}, {10, 7, 1}, {30, 7, 2}, {50, 7, 3}}, OnOneLine},
      {Axis::X, AxisScale::Linear, {{3, 4, 0}, {3, 4, 1}, {3, 4, 2}}, OnOneLine},
      {Axis::X, AxisScale::Linear, {{0, 0, 5}, {10, 0, 5}}, SameValue},
      {Axis::X, AxisScale::Linear, {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}}, SameValue},
      {Axis::Y, AxisScale::Logarithmic, {{0, 0, 1}, {0, 10, 0}}, NotAboveZero},
      {Axis::Y, AxisScale::Logarithmic, {{0, 0, -1}, {0, 10, 10}}, NotAboveZero},
  };
  for (const Case& c : cases) {
    const std::optional<EAxesError> error =
        Thrown<EAxesError>([&] { FitAxis(c.axis, c.scale, c.points); });
    const std::string where = ::testing::PrintToString(static_cast<int>(c.problem));
    ASSERT_TRUE(error.has_value()) << where;
    EXPECT_EQ(error->Fault().problem, c.problem) << where;
    EXPECT_EQ(error->Fault().axis, c.axis) << where;

    Calibration calibration;
    if (c.scale == AxisScale::Logarithmic) {
      calibration.SetScale(c.axis, c.scale);
    }
    for (const AxisPoint& p : c.points) {
      try {
        calibration.AddPoint(c.axis, p);
      } catch (const EAxesError&) {
      }
    }
    EXPECT_EQ(calibration.Fit(c.axis), nullptr) << where;
    EXPECT_NE(calibration.Problem(c.axis).problem, AxesProblem::None) << where;
  }
}

TEST(Calibration, RefusesWhatALogarithmicAxisCannotTakeAndChangesNothing) {
  Calibration calibration;
  calibration.AddPoint(Axis::Y, {0, 10, 0});
  calibration.AddPoint(Axis::Y, {0, 110, 100});
  ASSERT_NE(calibration.Fit(Axis::Y), nullptr);
  EXPECT_EQ(ProblemOf([&] { calibration.SetScale(Axis::Y, AxisScale::Logarithmic); }),
            AxesProblem::NotAboveZero);
  EXPECT_EQ(calibration.Scale(Axis::Y), AxisScale::Linear);
  EXPECT_NE(calibration.Fit(Axis::Y), nullptr);

  calibration.RemovePoint(Axis::Y, 0);
  calibration.AddPoint(Axis::Y, {0, 10, 1});
  calibration.SetScale(Axis::Y, AxisScale::Logarithmic);
  EXPECT_NEAR(calibration.Fit(Axis::Y)->ValueAt(0, 60), 10, 1e-12);
  const std::optional<EAxesError> refused = Thrown<EAxesError>([&] {
    calibration.AddPoint(Axis::Y, {0, 5, -3});
  });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->Fault().problem, AxesProblem::NotAboveZero);
  EXPECT_EQ(refused->Fault().value, -3);
  EXPECT_EQ(calibration.Points(Axis::Y).size(), 2u);
  EXPECT_FALSE(calibration.BothFitted());
}

TEST(Calibration, FileTextRoundTripsEveryPointAndScale) {
  Calibration calibration;
  calibration.AddPoint(Axis::X, {12, 3, 0.1});
  calibration.AddPoint(Axis::X, {412, 3, 1e-300});
  calibration.AddPoint(Axis::Y, {12, 3, 1.0 / 3});
  calibration.AddPoint(Axis::Y, {-4, 90000, 12345.678});
  calibration.SetScale(Axis::Y, AxisScale::Logarithmic);
  const std::string text = calibration.ToText();
  EXPECT_EQ(text,
            "scale x linear\n"
            "scale y log\n"
            "x 12 3 0.1\n"
            "x 412 3 1e-300\n"
            "y 12 3 0.3333333333333333\n"
            "y -4 90000 12345.678\n");
  const Calibration back = Calibration::FromText(text);
  for (Axis axis : {Axis::X, Axis::Y}) {
    EXPECT_EQ(back.Points(axis), calibration.Points(axis));
    EXPECT_EQ(back.Scale(axis), calibration.Scale(axis));
  }
  ASSERT_TRUE(back.BothFitted());
  EXPECT_EQ(back.Fit(Axis::Y)->ValueAt(0, 50), calibration.Fit(Axis::Y)->ValueAt(0, 50));
  // CR LF line ends, blank lines and extra spaces are read too.
  const Calibration crlf = Calibration::FromText("\r\nscale  y log\r\n\r\ny 1 2 3\r\n  y 1 9 30");
  EXPECT_EQ(crlf.Points(Axis::Y), (std::vector<AxisPoint>{{1, 2, 3}, {1, 9, 30}}));
  EXPECT_EQ(crlf.Scale(Axis::Y), AxisScale::Logarithmic);
  EXPECT_TRUE(Calibration::FromText("").Points(Axis::X).empty());
}

TEST(Calibration, DamagedFileTextIsRefusedNamingItsLine) {
  // line 0: refused for its value, not for a line that cannot be read.
  const std::pair<const char*, int> cases[] = {
      {"x 1 2\n", 1},
      {"scale x linear\nz 1 2 3\n", 2},
      {"scale x cubic\n", 1},
      {"scale x\n", 1},
      {"x 1.5 2 3\n", 1},
      {"x 1 2 abc\n", 1},
      {"x 1 2 3 4\n", 1},
      {"x 1 2 1,5\n", 1},
      {"x 99999999999 2 3\n", 1},
      {"x +1 2 3\n", 1},
      {"X 1 2 3\n", 1},
      {"scale y log\ny 1 2 0\n", 0},
      {"y 1 2 nan\n", 1},
  };
  for (const auto& [text, line] : cases) {
    const std::optional<EAxesError> error =
        Thrown<EAxesError>([&] { Calibration::FromText(text); });
    ASSERT_TRUE(error.has_value()) << text;
    const AxesFault& fault = error->Fault();
    EXPECT_EQ(fault.problem, line == 0 ? AxesProblem::NotAboveZero : AxesProblem::UnreadableLine)
        << text;
    EXPECT_EQ(fault.line, line) << text;
  }
  const std::string withNul("x 1 2 3\n\0", 9);
  EXPECT_EQ(ProblemOf([&] { Calibration::FromText(withNul); }), AxesProblem::UnreadableLine);
  // The line's text is kept for the message, up to 80 bytes of it.
  const std::string longLine = "y 1 2 " + std::string(100, 'z');
  const std::optional<EAxesError> error =
      Thrown<EAxesError>([&] { Calibration::FromText("scale x linear\r\n" + longLine); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Fault().lineText, longLine.substr(0, 80));
}

// A found axis lies along one line of ticks: its points, collinear, are
// fitted along the axis, across which its value lines lean as given.
TEST(FitAxis, AFoundAxisIsFittedAlongItsLineOfTicks) {
  // X ticks 100 px apart for steps of 10, on a horizontal line, read with a
  // few tenths of a pixel of noise.
  const std::vector<AxisPoint> level = {
      {100.2, 40, 0}, {199.9, 40, 10}, {300.1, 40, 20}, {399.8, 40, 30}, {500, 40, 40}};
  EXPECT_EQ(ProblemOf([&] { FitAxis(Axis::X, AxisScale::Linear, level); }), AxesProblem::OnOneLine);
  const AxisFit x = FitAxis(Axis::X, AxisScale::Linear, level, AxisLean{});
  EXPECT_TRUE(x.found);
  EXPECT_FALSE(x.plane);
  EXPECT_NEAR(x.ValueAt(300, 0), 20, 0.01);
  EXPECT_NEAR(x.ValueAt(300, 400), 20, 0.01);
  for (const AxisPoint& p : level) {
    EXPECT_LT(x.Residual(p), 0.3);
  }
  EXPECT_GT(x.Residual(level[1]), 0.05);

  // The same ticks on a scan turned by 1 degree: the ticks' line rises by
  // tan(1°) per pixel and the lines of one X value lean back by as much.
  const double lean = -std::tan(std::numbers::pi / 180);
  std::vector<AxisPoint> turned;
  for (const AxisPoint& p : level) {
    turned.push_back({p.x, p.height - lean * (p.x - 100), p.value});
  }
  const AxisFit tx = FitAxis(Axis::X, AxisScale::Linear, turned, AxisLean{lean, 0});
  EXPECT_TRUE(tx.plane);
  // 300 px up the value line of 20, which starts at its tick: x 300.1 + 300 * lean.
  EXPECT_NEAR(tx.ValueAt(300.1 + lean * 300, turned[2].height + 300), 20, 0.02);
  EXPECT_NEAR(tx.ValueAt(300.1, turned[2].height + 300), 20 - 300 * lean / 10, 0.02);

  // Y, logarithmic: decades 50 px apart.
  const AxisFit y =
      FitAxis(Axis::Y, AxisScale::Logarithmic,
              {{60, 10, 1}, {60, 60, 10}, {60, 110, 100}, {60, 160, 1000}}, AxisLean{});
  EXPECT_NEAR(y.ValueAt(0, 85), std::sqrt(1000.0), 1e-9);
  EXPECT_EQ(ProblemOf([&] {
              FitAxis(Axis::X, AxisScale::Linear, {{5, 1, 1}, {5, 9, 2}}, AxisLean{});
            }),
            AxesProblem::SameColumn);
  EXPECT_EQ(ProblemOf([&] {
              FitAxis(Axis::Y, AxisScale::Linear, {{5, 1, 1}}, AxisLean{});
            }),
            AxesProblem::TooFewPoints);
  EXPECT_EQ(ProblemOf([&] {
              FitAxis(Axis::Y, AxisScale::Linear, {{5, 1, 1}, {9, 7, 1}}, AxisLean{});
            }),
            AxesProblem::SameValue);
}

// A picture seen in a slight perspective: the original's x and y are
// (p + q * x + r * h) / (1 + gx * x + gh * h) with one divisor for both. Each
// axis' lines of one value lean and fan out as the other's scale shrinks
// along it: the lean, the fan and the term along the axis give the map, from
// ticks on one line, everywhere on the plot.
TEST(FitAxis, APerspectiveShrinksTheScaleAlongTheAxis) {
  const double gx = 2e-5, gh = -2.5e-5;  // a few pixels over a chart's width
  const auto original = [&](double x, double h) {
    const double w = 1 + gx * x + gh * h;
    return std::pair((2 + 0.99 * x + 0.012 * h) / w, (-3 - 0.011 * x + 1.01 * h) / w);
  };
  // Where original x (X) or height (Y) is `value` on the picture's row or
  // column `at`: solved along the row (X) or the column (Y).
  const auto place = [&](Axis axis, double value, double at) {
    double lo = -1000, hi = 2000;
    for (int i = 0; i < 100; ++i) {
      const double mid = (lo + hi) / 2;
      const auto [ox, oh] = axis == Axis::X ? original(mid, at) : original(at, mid);
      ((axis == Axis::X ? ox : oh) < value ? lo : hi) = mid;
    }
    return lo;
  };
  // Each axis' lean and fan, from two lines of one value as the picture's
  // lines show them: each line's lean, where it meets row 0 (X) or column 0
  // (Y), and how that lean changes along the axis.
  const auto leanOf = [&](Axis axis) {
    std::vector<std::pair<double, double>> lines;  // (where at 0, lean)
    for (const double value : {50.0, 350.0}) {
      const double a = place(axis, value, 0), b = place(axis, value, 300);
      lines.emplace_back(a, (b - a) / 300);
    }
    const double fan = (lines[1].second - lines[0].second) / (lines[1].first - lines[0].first);
    return AxisLean{lines[0].second - fan * lines[0].first, fan};
  };
  AxisLean x = leanOf(Axis::X);
  AxisLean y = leanOf(Axis::Y);
  // The divisor's terms from both fans, as Find axes takes them.
  x.along = (y.fan - x.fan * y.lean) / (1 - x.lean * y.lean);
  y.along = x.fan - x.along * x.lean;
  for (const Axis axis : {Axis::X, Axis::Y}) {
    std::vector<AxisPoint> ticks;
    for (int k = 0; k < 6; ++k) {
      const double value = 60 + 50 * k;
      const double p = place(axis, value, 20);
      ticks.push_back(axis == Axis::X ? AxisPoint{p, 20, value} : AxisPoint{20, p, value});
    }
    const AxisFit fit = FitAxis(axis, AxisScale::Linear, ticks, axis == Axis::X ? x : y);
    AxisLean flat = axis == Axis::X ? x : y;
    flat.along = 0;
    const AxisFit without = FitAxis(axis, AxisScale::Linear, ticks, flat);
    double worst = 0, worstWithout = 0;
    for (const double a : {0.0, 200.0, 400.0}) {
      for (const double b : {0.0, 150.0, 300.0}) {
        const auto [ox, oh] = original(a, b);
        const double truth = axis == Axis::X ? ox : oh;
        worst = std::max(worst, std::abs(fit.ValueAt(a, b) - truth));
        worstWithout = std::max(worstWithout, std::abs(without.ValueAt(a, b) - truth));
      }
    }
    EXPECT_LT(worst, 0.05) << AxisName(axis);
    EXPECT_GT(worstWithout, 0.5) << AxisName(axis);
  }
  // The file keeps the term along the axis.
  Calibration calibration;
  calibration.ReplaceAxis(Axis::X, {{100, 20, 0}, {200, 21, 1}, {300, 22, 2}}, AxisScale::Linear,
                          AxisKind::Number, AxisLean{0.01, 0, 2e-5});
  const std::string text = calibration.ToText();
  EXPECT_NE(text.find("found x 0.01 0 2e-05\n"), std::string::npos) << text;
  EXPECT_EQ(Calibration::FromText(text).Lean(Axis::X), std::optional(AxisLean{0.01, 0, 2e-5}));
}

TEST(Calibration, AFoundAxisKeepsItsLeanAndKindUntilItsLastPointGoes) {
  Calibration calibration;
  calibration.ReplaceAxis(Axis::X,
                          {{100.25, 40, DateSeconds(2024, 1, 1)},
                           {200.5, 40, DateSeconds(2024, 2, 1)},
                           {300, 40, DateSeconds(2024, 3, 1)}},
                          AxisScale::Linear, AxisKind::Date, AxisLean{});
  ASSERT_NE(calibration.Fit(Axis::X), nullptr);
  EXPECT_EQ(calibration.Fit(Axis::X)->kind, AxisKind::Date);
  // About 7 hours a pixel: to the minute.
  EXPECT_EQ(calibration.ValueText(Axis::X, DateSeconds(2024, 2, 1)), "2024-02-01T00:00");
  EXPECT_EQ(ProblemOf([&] { calibration.SetScale(Axis::X, AxisScale::Logarithmic); }),
            AxesProblem::LogDate);
  // A point typed by hand joins the found ones.
  calibration.AddPoint(Axis::X, {400, 40, DateSeconds(2024, 4, 1)});
  EXPECT_TRUE(calibration.Fit(Axis::X)->found);
  for (int i = 3; i >= 0; --i) {
    calibration.RemovePoint(Axis::X, std::size_t(i));
  }
  EXPECT_EQ(calibration.Kind(Axis::X), AxisKind::Number);
  EXPECT_EQ(calibration.Lean(Axis::X), std::nullopt);
  // Typed again by hand: three points on one line are no plane, as always.
  for (const double x : {10.0, 20.0, 30.0}) {
    calibration.AddPoint(Axis::X, {x, 5, x});
  }
  EXPECT_EQ(calibration.Problem(Axis::X).problem, AxesProblem::OnOneLine);
  EXPECT_EQ(ProblemOf([&] {
              calibration.ReplaceAxis(Axis::Y, {{1, 2, 3}, {1, 5, 4}}, AxisScale::Logarithmic,
                                      AxisKind::Date, AxisLean{});
            }),
            AxesProblem::LogDate);
  EXPECT_TRUE(calibration.Points(Axis::Y).empty());
}

TEST(Calibration, FileTextOfFoundAndDateAxesRoundTripsAndOldTextsReadAsBefore) {
  Calibration calibration;
  calibration.ReplaceAxis(Axis::X,
                          {{100.25, 40.5, DateSeconds(2024, 1, 1)},
                           {200.5, 41, DateSeconds(2024, 2, 1)},
                           {300, 41.75, DateSeconds(2024, 3, 1)}},
                          AxisScale::Linear, AxisKind::Date, AxisLean{-0.0075, 0});
  calibration.AddPoint(Axis::Y, {12, 3, 1});
  calibration.AddPoint(Axis::Y, {12, 303, 2});
  const std::string text = calibration.ToText();
  EXPECT_EQ(text,
            "scale x linear\n"
            "scale y linear\n"
            "kind x date\n"
            "found x -0.0075\n"
            "x 100.25 40.5 1704067200\n"
            "x 200.5 41 1706745600\n"
            "x 300 41.75 1709251200\n"
            "y 12 3 1\n"
            "y 12 303 2\n");
  const Calibration back = Calibration::FromText(text);
  EXPECT_EQ(back.ToText(), text);
  EXPECT_EQ(back.Kind(Axis::X), AxisKind::Date);
  EXPECT_EQ(back.Lean(Axis::X), std::optional<AxisLean>(AxisLean{-0.0075, 0}));
  EXPECT_EQ(back.Fit(Axis::X)->ValueAt(250, 41), calibration.Fit(Axis::X)->ValueAt(250, 41));
  EXPECT_EQ(back.Lean(Axis::Y), std::nullopt);

  // Pixels between whole ones only on a found axis, named before its points;
  // and a logarithmic date axis is no axis.
  const std::pair<const char*, AxesProblem> refused[] = {
      {"y 1.5 2 3\nfound y 0\n", AxesProblem::UnreadableLine},
      {"found x 0\ny 1.5 2 3\n", AxesProblem::UnreadableLine},
      {"found x 1,5\n", AxesProblem::UnreadableLine},
      {"found x\n", AxesProblem::UnreadableLine},
      {"kind x time\n", AxesProblem::UnreadableLine},
      {"found y 0\ny 1. 2 3\n", AxesProblem::UnreadableLine},
      {"found y 0\ny 1e2 2 3\n", AxesProblem::UnreadableLine},
      {"kind y date\nscale y log\n", AxesProblem::LogDate},
  };
  for (const auto& [bad, problem] : refused) {
    EXPECT_EQ(ProblemOf([&] { Calibration::FromText(bad); }), problem) << bad;
  }
  // A file as the program always wrote it reads and writes as it did.
  const char* old = "scale x linear\nscale y log\nx 0 5 0\nx 200 5 100\ny 3 10 1\ny 3 90 1000\n";
  const Calibration plain = Calibration::FromText(old);
  EXPECT_EQ(plain.ToText(), old);
  EXPECT_FALSE(plain.Fit(Axis::X)->found);
  EXPECT_EQ(plain.Kind(Axis::X), AxisKind::Number);
}

TEST(ChartValuesNote, ShowsBothValuesOnlyWhileBothAxesAreFitted) {
  Calibration calibration;
  calibration.AddPoint(Axis::X, {0, 1, 0});
  calibration.AddPoint(Axis::X, {300, 1, 1});
  EXPECT_EQ(ChartValuesNote(calibration, 100, 1), "");
  calibration.AddPoint(Axis::Y, {0, 1, 1});
  calibration.AddPoint(Axis::Y, {0, 101, 1e7});
  calibration.SetScale(Axis::Y, AxisScale::Logarithmic);
  EXPECT_EQ(ChartValuesNote(calibration, 100, 51), "X 0.333333  Y 3162.28");
  EXPECT_EQ(ChartValuesNote(calibration, 0, 101), "X 0  Y 1e+07");
  calibration.RemovePoint(Axis::Y, 0);
  EXPECT_EQ(ChartValuesNote(calibration, 100, 51), "");
}

TEST(AxesFileName, IsTheTableNameWithoutCsvPlusAxes) {
  EXPECT_EQ(AxesFileName("image.csv"), "image.axes");
  EXPECT_EQ(AxesFileName("scan.csv"), "scan.axes");
  EXPECT_EQ(AxesFileName("H_image.csv"), "H_image.axes");
  EXPECT_EQ(AxesFileName("odd"), "odd.axes");
}

}  // namespace
}  // namespace vantrel
