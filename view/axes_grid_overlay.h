// SPDX-License-Identifier: GPL-3.0-or-later
// The fitted grid (view/axes_grid) as the picture surface draws it over the
// picture: its lines and labels in the grid's colour. Defined beside the
// handler that shows it (form_axes_grid.cpp).
#pragma once

#include "model/axes.h"
#include "platform/widgets/picture_overlay.h"

namespace vantrel {

// Raises EAxesError when an axis has no fit.
PictureOverlay AxesGridOverlay(const Calibration& calibration, int width, int height);

}  // namespace vantrel
