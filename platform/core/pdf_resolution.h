// SPDX-License-Identifier: GPL-3.0-or-later
// The resolutions a PDF page is drawn at, in dots per inch: the range the
// command line takes and the reader holds to, and the default.
#pragma once

namespace vantrel {

constexpr int kMinPdfDpi = 30;
constexpr int kMaxPdfDpi = 1200;
constexpr int kDefaultPdfDpi = 150;

}  // namespace vantrel
