// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows go so that the picture shows: the main window grown to
// show the whole picture, and the Axes window beside it rather than over the
// picture. Boxes are on the screen and include the window frame, as a window
// manager places them. No Qt.
#pragma once

namespace vantrel {

struct ScreenBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

// The parts of the main window around its picture.
struct WindowParts {
  int besideWidth = 0;   // client width that is not picture: the command panel, the scroll frame
  int besideHeight = 0;  // client height that is not picture: the table, the scroll frame
  int frameWidth = 0;    // the frame's left and right edges together
  int frameHeight = 0;   // the title bar and the bottom edge together
  int scrollBar = 0;     // a scroll bar's thickness
  int minWidth = 0;      // the smallest frame box
  int minHeight = 0;
};

// The main window's frame box for a picture of the given size: as large as
// showing all of it takes, where `available` (the screen's area without its
// panels) allows, never smaller than the minimum, centred in `available`. A
// picture too tall for the screen gets its vertical scroll bar's width too
// (and a too wide one the horizontal bar's height), so that a second bar does
// not appear where the picture would fit.
ScreenBox FitMainWindow(int pictureWidth, int pictureHeight, const WindowParts& parts,
                        const ScreenBox& available);

// A box of `width` by `height` beside `main`: right of it where that fits in
// `available`, else left of it, else at the right edge of `available` (over
// the main window's command panel, not its picture); its top level with
// main's, moved into `available` where it would stick out.
ScreenBox BesideWindow(const ScreenBox& main, int width, int height, const ScreenBox& available);

}  // namespace vantrel
