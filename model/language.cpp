// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/language.h"

#include "platform/core/file_io.h"

namespace vantrel {

// Picks the starting language from the working folder: the first marker file found means Japanese,
// none means English.
Language LanguageOfFolder() {
  for (const char* marker : {"jp.doc", "jp.txt", "jp.bmp"}) {
    if (FileExists(marker)) {
      return Language::Japanese;
    }
  }
  return Language::English;
}

}  // namespace vantrel
