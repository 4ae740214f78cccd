// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's size for its picture and the Axes window's place beside
// it, on a screen of 1920 by 1080 whose top 30 pixels hold a panel.
#include "view/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vantrel {

std::ostream& operator<<(std::ostream& out, const ScreenBox& box) {
  return out << "(" << box.left << ", " << box.top << ", " << box.width << " by " << box.height
             << ")";
}

namespace {

const ScreenBox kAvailable{0, 30, 1920, 1050};

// Around the picture: 99 pixels of client width, 147 of height, a frame of
// 8 by 27, scroll bars 15 thick, at least 735 by 614.
const WindowParts kParts{99, 147, 8, 27, 15, 735, 614};

TEST(FitMainWindow, GrowsToShowThePictureWithinTheScreenAndNeverBelowTheMinimum) {
  struct Case {
    const char* what;
    int width;
    int height;
    ScreenBox expected;
  };
  const Case cases[] = {
      {"a small picture keeps the smallest window, centred", 300, 200, {592, 248, 735, 614}},
      {"a wider picture widens it only", 1000, 200, {406, 248, 1107, 614}},
      {"a larger one shows whole", 1200, 800, {306, 68, 1307, 974}},
      {"a too tall one takes the screen's height and its scroll bar's width",
       1200,
       2000,
       {299, 30, 1322, 1050}},
      {"a too wide one takes the screen's width and its scroll bar's height",
       3000,
       700,
       {0, 110, 1920, 889}},
      {"a huge one takes the whole area", 5000, 5000, kAvailable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitMainWindow(c.width, c.height, kParts, kAvailable), c.expected) << c.what;
  }
}

TEST(FitMainWindow, TheMinimumWinsOnAScreenSmallerThanIt) {
  const ScreenBox small{0, 0, 640, 480};
  EXPECT_EQ(FitMainWindow(2000, 2000, kParts, small), (ScreenBox{-47, -67, 735, 614}));
}

TEST(BesideWindow, RightOfTheMainWindowElseLeftElseAtTheScreensRightEdge) {
  struct Case {
    const char* what;
    ScreenBox main;
    ScreenBox expected;
  };
  // The Axes window is 400 by 300.
  const Case cases[] = {
      {"room on the right", {100, 100, 735, 614}, {835, 100, 400, 300}},
      {"room on the left only", {1000, 100, 735, 614}, {600, 100, 400, 300}},
      {"no room either side: over the command panel's side",
       {0, 30, 1800, 1050},
       {1520, 30, 400, 300}},
      {"level with the main window, kept on the screen",
       {100, 900, 735, 614},
       {835, 780, 400, 300}},
      {"above the screen's top panel: moved below it", {100, 0, 735, 614}, {835, 30, 400, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BesideWindow(c.main, 400, 300, kAvailable), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vantrel
