// SPDX-License-Identifier: GPL-3.0-or-later
// Holding a canvas' change reports over a batch of drawing operations.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"

namespace vantrel {
namespace {

// Reports are copied into this type field by field; its defaulted comparison lets EXPECT_EQ
// compare whole lists of them.
struct Reported {
  int left, top, right, bottom;
  bool operator==(const Reported&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reported& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

class CanvasUpdate : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so reports_ starts empty and no batch is open.
  CanvasUpdate() {
    bitmap_.SetSize(40, 30);
    Canvas().SetPenColor(clRed);
    Canvas().SetOnChange([this](const TRect& r) {
      reports_.push_back({r.left, r.top, r.right, r.bottom});
    });
  }
  TCanvas& Canvas() { return bitmap_.Canvas(); }
  void Line(int x0, int y0, int x1, int y1) {
    Canvas().MoveTo(x0, y0);
    Canvas().LineTo(x1, y1);
  }

  TBitmap bitmap_;
  std::vector<Reported> reports_;
};

TEST_F(CanvasUpdate, ReportsOnceTheRectangleAroundEverythingDrawnInTheBatch) {
  Canvas().BeginUpdate();
  Line(5, 3, 12, 3);
  Line(20, 10, 20, 500);  // clipped at the bottom
  Canvas().Ellipse(1, 20, 5, 24);
  EXPECT_TRUE(reports_.empty());
  Canvas().EndUpdate();
  // The three areas are (5,3)-(12,4), (20,10)-(21,30) and (1,20)-(5,24). The middle one ends at
  // the picture's height of 30, not at 500, so clipping comes before joining.
  EXPECT_EQ(reports_, (std::vector<Reported>{{1, 3, 21, 30}}));

  Line(0, 0, 2, 0);
  EXPECT_EQ(reports_.back(), (Reported{0, 0, 2, 1})) << "reports go straight through again";
}

TEST_F(CanvasUpdate, NestedBatchesReportWhenTheOutermostEnds) {
  Canvas().BeginUpdate();
  Canvas().BeginUpdate();
  Line(2, 2, 4, 2);
  Canvas().EndUpdate();
  EXPECT_TRUE(reports_.empty());
  // The outer batch is still open, so this line joins (2,2)-(4,3) from the inner one.
  Line(30, 20, 30, 25);
  Canvas().EndUpdate();
  EXPECT_EQ(reports_, (std::vector<Reported>{{2, 2, 31, 25}}));
}

TEST_F(CanvasUpdate, ABatchThatChangedNothingReportsNothing) {
  Canvas().BeginUpdate();
  Canvas().MoveTo(3, 3);
  Line(-5, -5, 100, -1);  // wholly outside
  Line(7, 7, 7, 7);       // to the pen's own position
  Canvas().EndUpdate();
  Canvas().EndUpdate();  // unbalanced: ignored
  EXPECT_TRUE(reports_.empty());
}

TEST_F(CanvasUpdate, ScopedBatchReportsAlsoWhenLeftByAnException) {
  // Unwinding destroys `batch` before EXPECT_THROW catches the exception, and that ends the
  // update. The line drawn before the throw is therefore reported, rows 5 to 8.
  EXPECT_THROW(
      {
        const TCanvasUpdate batch(Canvas());
        Line(10, 5, 10, 9);
        throw std::runtime_error("a cell that is not a number");
      },
      std::runtime_error);
  EXPECT_EQ(reports_, (std::vector<Reported>{{10, 5, 11, 9}}));
}

}  // namespace
}  // namespace vantrel
