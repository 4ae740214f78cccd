// Interface texts in English and Japanese. Captions are listed in the order in
// which the Japanese captions are applied; messages are chosen when shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// The input box for a reference point's value at a picture pixel.
std::string AxisValueCaption(bool yAxis, bool japanese);
std::string AxisValuePrompt(bool yAxis, std::int64_t x, std::int64_t height, bool japanese);
// The program's own errors say it in both languages at once.
std::string NotAValueMessage(const std::string& text);
std::string AxesFileDamagedMessage(const std::string& fileName, const std::string& problem);

// The choice of form and destination for "Export values...", in this order:
// short file, long file, short to the clipboard, long to the clipboard.
std::string ExportValuesCaption(bool japanese);
std::string ExportValuesPrompt(bool japanese);
std::vector<std::string> ExportValuesOptions(const std::string& shortFile,
                                             const std::string& longFile, bool japanese);
std::string ValuesWrittenMessage(const std::string& fileName, bool japanese);
std::string ValuesCopiedMessage(bool japanese);

}  // namespace vantrel
