// SPDX-License-Identifier: GPL-3.0-or-later
// Names that follow from a picture named on the command line: its table file.
// A PDF is told by its content, not its name. (The window's caption is a text
// of ui/texts.)
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace vantrel {

// True when the file is a regular file whose first bytes are "%PDF-". Anything
// that cannot be read counts as no PDF (its load reports the problem).
bool StartsAsPdf(const std::string& fileName);

// The table file of a picture named on the command line: the name cut at its
// last dot, then ".csv" (scan.v1.png and scan.v2.png keep separate tables; a
// name without a dot keeps all of it). A PDF page gets "-pN" before ".csv",
// so that each page of one document keeps its own table. `pdfPage` is 0 for
// a picture that is no PDF.
std::string NamedTableFileName(std::string_view pictureName, int pdfPage);

// The name a picture pasted from the clipboard is offered under, from the
// local time `when`: pasted-YYYYMMDD-HHMMSS.png.
std::string PastedPictureName(const std::tm& when);

}  // namespace vantrel
