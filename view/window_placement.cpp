// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/window_placement.h"

#include <algorithm>

namespace vantrel {

ScreenBox FitMainWindow(int pictureWidth, int pictureHeight, const WindowParts& parts,
                        const ScreenBox& available) {
  const int aroundWidth = parts.besideWidth + parts.frameWidth;
  const int aroundHeight = parts.besideHeight + parts.frameHeight;
  int width = pictureWidth + aroundWidth;
  int height = pictureHeight + aroundHeight;
  // Both tests use the sizes before any bar is added, so the order of the two additions below does
  // not matter.
  const bool tooTall = height > available.height;
  const bool tooWide = width > available.width;
  if (tooTall) {
    width += parts.scrollBar;
  }
  if (tooWide) {
    height += parts.scrollBar;
  }
  ScreenBox box;
  // The minimum is applied last and wins over the screen: with 1000 available and a minimum of
  // 1100, the width is 1100 and the centring below gives an offset of -50.
  box.width = std::max(std::min(width, available.width), parts.minWidth);
  box.height = std::max(std::min(height, available.height), parts.minHeight);
  box.left = available.left + (available.width - box.width) / 2;
  box.top = available.top + (available.height - box.height) / 2;
  return box;
}

ScreenBox BesideWindow(const ScreenBox& main, int width, int height, const ScreenBox& available) {
  ScreenBox box{main.Right(), main.top, width, height};
  if (box.Right() > available.Right()) {
    box.left = main.left - width;
    if (box.left < available.left) {
      // With a screen from 0 to 1920, main from 300 to 1500 and a width of 500, right ends at
      // 2000, left starts at -200, so the box goes to 1420.
      box.left = std::max(available.left, available.Right() - width);
    }
  }
  // The outer max keeps the top edge on the screen when the box is taller than it.
  box.top = std::max(available.top, std::min(box.top, available.Bottom() - height));
  return box;
}

}  // namespace vantrel
