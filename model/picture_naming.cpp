// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/picture_naming.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "platform/core/file_io.h"
#include "platform/core/picture_kind.h"

namespace vantrel {

namespace {

// A dot in a folder's name is no extension's, nor is the dot that starts a
// hidden file's name (".chart" keeps its name, as ".chart.png" does).
std::string_view UpToLastDot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  if (dot == std::string_view::npos || dot <= start) {
    return name;
  }
  return name.substr(0, dot);
}

}  // namespace

bool StartsAsPdf(const std::string& fileName) {
  // Only a regular file is opened: a named pipe would wait for a writer.
  if (!FileExists(fileName)) {
    return false;
  }
  std::ifstream in(fileName, std::ios::binary);
  char head[kKindBytes] = {};
  in.read(head, sizeof head);
  // The same recognition as the load's, so the table's name and the reader
  // chosen never disagree.
  return KindOf(reinterpret_cast<const std::uint8_t*>(head),
                static_cast<std::size_t>(in.gcount())) == PictureKind::Pdf;
}

std::string NamedTableFileName(std::string_view pictureName, int pdfPage) {
  std::string name(UpToLastDot(pictureName));
  if (pdfPage > 0) {
    name += "-p" + std::to_string(pdfPage);
  }
  return name + ".csv";
}

std::string PastedPictureName(const std::tm& when) {
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  return "pasted-" + std::string(stamp, length) + ".png";
}

}  // namespace vantrel
