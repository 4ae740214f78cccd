// SPDX-License-Identifier: GPL-3.0-or-later
// Which picture the window works on, and how to open it.
#pragma once

#include <string>

#include "model/conventions.h"
#include "platform/core/pdf_resolution.h"

namespace vantrel {

struct PictureSource {
  // The picture's file name, relative to the working folder.
  std::string fileName = kPictureFile;
  // The picture as it was named, with its folder (empty: fileName).
  std::string path = {};
  // For a PDF: the page shown (from 1) and the resolution it is rendered at.
  int pdfPage = 1;
  int pdfDpi = kDefaultPdfDpi;
  // Named on the command line: the picture's own name gives the table's name
  // (cut at its last dot) and the window's caption, and a picture that cannot
  // be shown leaves the table-only window.
  bool named = false;

  // Where the picture is, for the messages that say so.
  const std::string& Path() const { return path.empty() ? fileName : path; }
};

// The picture source for a picture named on the command line, or opened in
// the window. The working folder becomes the picture's folder, so that the
// language markers and the table file are looked up beside the picture, and
// the source names the bare file. A folder that cannot be entered leaves the
// working folder and the name as given: the picture is then missing, and the
// window says so.
PictureSource EnterPictureFolder(const std::string& picture, int pdfPage, int pdfDpi);

}  // namespace vantrel
