// SPDX-License-Identifier: GPL-3.0-or-later
// The interface's language, and how a start chooses it: by the language
// markers in the working folder. The words themselves are ui/texts'.
#pragma once

namespace vantrel {

enum class Language { English, Japanese };

// The language a start in the working folder takes: Japanese when any of
// jp.doc, jp.txt, jp.bmp is a file there (tested in that order), else English.
Language LanguageOfFolder();

}  // namespace vantrel
