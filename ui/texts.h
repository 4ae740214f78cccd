// Interface texts in English and Japanese. Captions are listed in the order in
// which the Japanese captions are applied; messages are chosen when shown.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace vantrel {

struct CaptionText {
  const char* control;  // the control or menu item's name
  const char* english;
  const char* japanese;
};

// Every caption that the Japanese interface replaces, in replacement order.
std::span<const CaptionText> TranslatedCaptions();
// The English (design) caption of a control in that list.
const char* EnglishCaption(const char* control);

enum class Message {
  NoBitmap,      // start-up without a picture
  InputCaption,  // "&Input direct" box
  InputPrompt,
  HorizontalLinesCaption,  // reference-lines box
  HorizontalLinesPrompt,
};

std::string MessageText(Message message, bool japanese);

// Shown after a mirror command, naming the table file to open.
std::string MirrorDoneMessage(const std::string& fileName, bool japanese);

// Asked after the save at closing failed: may the window close all the same?
std::string CloseWithoutSavingQuestion(const std::string& fileName, bool japanese);

// The note after "Trace curve": columns filled, skipped and left unsure.
std::string TraceNote(int filled, int skipped, int unsure, bool japanese);
// Asked at start-up when the table's journal holds changes made after the
// table was last saved.
std::string RestoreChangesQuestion(const std::string& fileName, std::size_t changes, bool japanese);

// Shown once per run when the journal cannot be written; the actions go on.
std::string JournalFailedMessage(const std::string& journalName, bool japanese);

}  // namespace vantrel
