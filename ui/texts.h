// SPDX-License-Identifier: GPL-3.0-or-later
// Every word the user reads, in English and Japanese. Captions are listed in
// the order in which the Japanese captions are applied; messages are chosen
// when shown. The model and the commands report problems as codes and values;
// their words are made here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/auto_report.h"
#include "model/axes.h"
#include "model/axis_finding.h"
#include "model/journal.h"
#include "model/language.h"
#include "model/line_labels_file.h"
#include "model/points_file.h"
#include "model/step_range.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"

namespace vantrel {

// Words both interfaces show in English: the window's caption without a named
// picture, and the "Line always" buttons.
constexpr const char* kProgramCaption = "Vantrel";
constexpr const char* kLineAlwaysOnCaption = "On ";
constexpr const char* kLineAlwaysOffCaption = "Off";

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

std::string MessageText(Message message, Language language);

// A caption without its access key ("&T", or "(&T)" at the end) and the
// dots of a command that asks first.
std::string PlainCaption(std::string_view caption);

// Help: About Vantrel, with its version and licence; the keyboard shortcuts'
// heading and the keys that no menu item shows; the user guide not found
// where it was looked for.
std::string AboutText(std::string_view version, Language language);
std::string KeyboardShortcutsHeading(Language language);
struct KeyText {
  std::string keys;
  std::string what;
};
std::vector<KeyText> KeysOutsideTheMenus(Language language);
std::string UserGuideMissingMessage(const std::string& path, Language language);

// The name of a step of the history, from the command that made it (a
// control's or action's name, or kRestoredStep); empty when it has none.
std::string StepName(std::string_view command, Language language);
// Undo and Redo as the Edit menu shows them, naming the step they take.
std::string UndoCaption(std::string_view command, Language language);
std::string RedoCaption(std::string_view command, Language language);

// Shown after a mirror command, naming the table file to open.
std::string MirrorDoneMessage(const std::string& fileName, Language language);

// Asked after the save at closing failed: may the window close all the same?
std::string CloseWithoutSavingQuestion(const std::string& fileName, Language language);

// The note after "Trace curve": columns filled, skipped and left unsure.
std::string TraceNote(int filled, int skipped, int unsure, Language language);
// A set of points in the plot's key: "set 1".
std::string PlotSetLabel(int set, Language language);
// "Find similar markers"' note: the points added and the places unsure.
std::string FindMarkersNote(std::size_t found, std::size_t unsure, Language language);

// Asked before "Trace all curves" writes lines first to last, where the
// lines `holding` already hold heights; the note after it.
std::string TraceAllQuestion(int first, int last, const std::vector<int>& holding,
                             Language language);
std::string TraceAllNote(int curves, int filled, int unsure, Language language);

// The line `vantrel --auto` prints for a picture: what was found and
// traced, and where it needs a person, which and why.
std::string AutoLine(const AutoReport& report, Language language);
// Its progress on standard error, for a long run.
std::string AutoProgress(std::size_t done, std::size_t total, Language language);

// Asked at start-up when the table's journal holds changes made after the
// table was last saved; says where No sets the journal aside.
std::string RestoreChangesQuestion(const std::string& fileName, std::size_t changes,
                                   const std::string& setAsideName, Language language);
// Shown when the journal the user chose not to restore could not be set
// aside, with the system's reason: it stays, and is offered again.
std::string JournalNotSetAsideMessage(const std::string& journalName, const std::string& reason,
                                      Language language);

// Shown once per run when the journal cannot be written; the actions go on.
std::string JournalFailedMessage(const std::string& journalName, Language language);

// The input box for a reference point's value at a picture pixel.
std::string AxisValueCaption(Axis axis, Language language);
std::string AxisValuePrompt(Axis axis, std::int64_t x, std::int64_t height, Language language);
// The same box on an axis that holds dates.
std::string AxisDatePrompt(Axis axis, std::int64_t x, std::int64_t height, Language language);
// The program's own errors say it in both languages at once.
std::string NotAValueMessage(const std::string& text);
std::string NotADateMessage(const std::string& text);
std::string AxesFileDamagedMessage(const std::string& fileName, const std::string& problem);
// Why an axis has no fit, or why a point, scale or the axes file was refused.
std::string AxesFaultMessage(const AxesFault& fault);
// A points file that could not be read, with its line and column; it is kept
// as it is.
std::string PointsFileDamagedMessage(const std::string& fileName, const PointsFault& fault);
std::string LinesFileDamagedMessage(const std::string& fileName, const LinesFault& fault);
// No marker at the pixel (x, height) given to "Find similar markers".
std::string NoMarkerMessage(std::int64_t x, std::int64_t height);

// The error box's second line: which file and why, from a failure's reason;
// empty when the reason says nothing more than the fixed message.
std::string ReasonText(const ErrorReason& reason, Language language);

// The Axes window's fixed words.
struct AxesWindowTexts {
  const char* title;
  const char* deletePoint;
  std::array<const char*, 5> columns;  // axis, pixel x, height, value, residual
  const char* linear;
  const char* logarithmic;
};
const AxesWindowTexts& AxesWindowWords(Language language);
// How an axis is fitted, with its largest residual in pixels as shown.
std::string FitSummary(bool plane, const std::string& largestResidual, Language language);

// The window's caption for a picture named on the command line: the bare file
// name, the page for a PDF (`pdfPage` 0 otherwise), then the program's name.
std::string NamedPictureCaption(std::string_view pictureName, int pdfPage);

// The choice of form and destination for "Export values...", in this order:
// short file, long file, short to the clipboard, long to the clipboard.
std::string ExportValuesCaption(Language language);
std::string ExportValuesPrompt(Language language);
std::vector<std::string> ExportValuesOptions(const std::string& shortFile,
                                             const std::string& longFile, Language language);
std::string ValuesWrittenMessage(const std::string& fileName, Language language);
// The save dialog of an export to a file, and its filters.
std::string ValuesFileCaption(Language language);
std::vector<std::string> ValuesFileFilters(Language language);
std::string ValuesCopiedMessage(Language language);

// The Open dialog: its caption, and its filters, the pictures the program
// reads first, then all files.
std::string OpenPictureCaption(Language language);
std::vector<std::string> OpenPictureFilters(Language language);
// The save dialog for a picture pasted from the clipboard, and its filter.
std::string SavePastedCaption(Language language);
std::vector<std::string> SavePastedFilters(Language language);
// A recent picture as "Open recent" lists it: its path, and a PDF's page
// (`pdfPage` 0 for other pictures).
std::string RecentPictureLabel(const std::string& path, int pdfPage, Language language);
// Shown when a recent picture chosen is no longer there.
std::string RecentPictureGoneMessage(const std::string& path, Language language);
// The progress dialog of long work: what is being done, and its button.
std::string WorkText(Work work, Language language);
std::string CancelText(Language language);

// "Export values..."'s fifth choice, after ExportValuesOptions' four: the
// values at a regular X step, and the boxes that ask for its start, step and
// end in chart units (`which` 0, 1, 2).
std::string StepValuesOption(const std::string& stepFile, Language language);
std::string StepValueCaption(int which, Language language);
std::string StepValuePrompt(int which, Language language);
// The same on a date X axis: dates, and the step in days.
std::string StepDatePrompt(int which, Language language);
// Why a start, step or end was refused (both languages, as the program's
// own errors).
std::string StepFaultMessage(const StepFault& fault);

// "Axes grid" turned on while an axis has no fit: `reason` says why.
std::string AxesGridUnfitMessage(const std::string& reason, Language language);

// Find axes: why an axis was not found (both languages, as the program's own
// errors), and one line per axis telling what was found: its scale, the
// labels used and the worst residual, or the reason.
std::string FindProblemMessage(const AxisFinding& axis);
std::string FoundAxisLine(const AxisFinding& axis, Language language);
// The box after "Find axes" in the window: the lines of both axes, and what
// to do next.
std::string FindAxesReport(const AxisFinding& x, const AxisFinding& y, Language language);
// "Use axes of another picture...": the file dialog's caption and filter.
std::string AxesFromCaption(Language language);
std::vector<std::string> AxesFromFilters(Language language);

// The plot window's fixed words.
struct PlotWindowTexts {
  const char* title;
  const char* save;
  const char* savePrompt;  // the input box asking for the file
  const char* noPoints;
};
const PlotWindowTexts& PlotWindowWords(Language language);

}  // namespace vantrel
