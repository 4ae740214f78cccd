// Which picture the window works on, and how to open it.
#pragma once

#include <string>

#include "model/conventions.h"
#include "platform/core/pdf_resolution.h"

namespace vantrel {

struct PictureSource {
  // The picture's file name, relative to the working folder.
  std::string fileName = kPictureFile;
  // For a PDF: the page shown (from 1) and the resolution it is rendered at.
  int pdfPage = 1;
  int pdfDpi = kDefaultPdfDpi;
  // Named on the command line: the picture's own name gives the table's name
  // (cut at its last dot) and the window's caption, and a picture that cannot
  // be shown leaves the table-only window.
  bool named = false;
};

}  // namespace vantrel
