// Names that follow from a picture named on the command line: its table file
// and the window's caption. A PDF is told by its content, not its name.
#pragma once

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

// The window's caption for a picture named on the command line: the bare file
// name, the page for a PDF (`pdfPage` 0 otherwise), then the program's name.
std::string NamedPictureCaption(std::string_view pictureName, int pdfPage);

}  // namespace vantrel
