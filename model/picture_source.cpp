// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/picture_source.h"

#include <filesystem>
#include <system_error>

namespace vantrel {

// Enters the picture's folder and keeps the bare file name. The name as given is stored first, so
// the early returns, for a name ending in a slash or a folder that cannot be entered, leave it
// whole.
PictureSource EnterPictureFolder(const std::string& picture, int pdfPage, int pdfDpi) {
  PictureSource source;
  source.named = true;
  source.pdfPage = pdfPage;
  source.pdfDpi = pdfDpi;
  source.fileName = picture;
  source.path = picture;
  const std::filesystem::path path(picture);
  const std::filesystem::path name = path.filename();
  if (name.empty()) {
    // "charts/" names a folder, not a picture.
    return source;
  }
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::current_path(path.parent_path(), error);
    if (error) {
      return source;
    }
  }
  source.fileName = name.string();
  return source;
}

}  // namespace vantrel
