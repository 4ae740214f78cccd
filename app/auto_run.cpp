// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/auto_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/axes_finder.h"
#include "commands/table_edits.h"
#include "commands/values_export.h"
#include "model/conventions.h"
#include "model/journal_names.h"
#include "model/line_labels_file.h"
#include "model/picture_naming.h"
#include "model/table_file.h"
#include "platform/core/bitmap.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/raw_buffer.h"
#include "platform/formats/picture_files.h"
#include "platform/ocr/tesseract_reader.h"
#include "run/session.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// The text reader of this thread (Tesseract keeps state per reader), none
// where Tesseract cannot start.
TextReader* ThreadReader() {
  // Built at a thread's first call and kept until that thread ends, so a worker that takes several
  // pictures constructs one reader. A reader that is not ready stays stored, and later calls give
  // null without constructing another. The pointer is owned here: callers neither delete it nor
  // pass it to another thread.
  thread_local std::unique_ptr<TesseractReader> reader;
  if (!reader) {
    reader = std::make_unique<TesseractReader>();
  }
  return reader->Ready() ? reader.get() : nullptr;
}

// A run this long shows how far it has come, as often as this.
constexpr auto kQuietRun = std::chrono::seconds(2);

// The words of a failure as the error box puts them, on one line.
std::string Words(const Exception& error, Language language) {
  std::string words = error.Message();
  const std::string reason = ReasonText(error.Reason(), language);
  if (!reason.empty()) {
    words += " (" + reason + ")";
  }
  return words;
}

// An axes file's calibration; false with the report's problem set.
bool ReadAxesFile(const std::string& fileName, const std::string& shown, Calibration& axes,
                  AutoReport& report, Language language) {
  try {
    RawBuffer<char> bytes;
    ConcerningFile(shown, FileRole::kAxes, [&] { ReadWholeFile(fileName, bytes); });
    // Assigned only once the whole text has parsed, so `axes` keeps its former value when reading
    // or parsing throws.
    axes = Calibration::FromText(std::string_view(bytes.data(), bytes.size()));
    return true;
  } catch (const EAxesError& error) {
    report.problem = AutoProblem::AxesUnreadable;
    report.detail = AxesFileDamagedMessage(shown, AxesFaultMessage(error.Fault()));
  } catch (const Exception& error) {
    report.problem = AutoProblem::AxesUnreadable;
    report.detail = Words(error, language);
  }
  return false;
}

}  // namespace

// Works in stages, and each stage that fails sets `problem` and `detail` and returns at once. All
// checks and the tracing come before the first write, which is what keeps a refused picture's
// folder unchanged. What is thrown outside the try blocks here goes up to the caller.
AutoReport AutoPicture(const std::string& given, const std::optional<std::string>& axesFrom,
                       int pdfPage, int pdfDpi, Language language) {
  AutoReport report;
  report.picture = given;
  const std::filesystem::path path(given);
  const std::filesystem::path folder = path.parent_path();
  // Files beside the picture: as named in messages, and as opened.
  auto beside = [&](const std::string& name) { return (folder / name).string(); };

  TBitmap picture;
  int page = 0;
  try {
    ConcerningFile(given, FileRole::kPicture, [&] { RequireReadableFile(given); });
    // Stays 0 for a picture that is no PDF, so that the page setting does not reach the name of
    // its table; the loader below is given `pdfPage` in either case.
    page = StartsAsPdf(given) ? pdfPage : 0;
    formats::PictureFiles files;
    files.Load(picture, given, pdfPage, pdfDpi, ColumnMarks{});
  } catch (const Exception& error) {
    report.problem = AutoProblem::PictureUnreadable;
    report.detail = Words(error, language);
    return report;
  }
  // The work on the picture as the window would hold it.
  Session session;
  session.Source.fileName = given;
  session.Source.pdfPage = pdfPage;
  session.Source.pdfDpi = pdfDpi;
  session.Source.named = true;
  session.DataFileName = beside(NamedTableFileName(path.filename().string(), page));
  const std::string& dataFile = session.DataFileName;
  GridCells& cells = session.Cells;
  HeadColumns(cells, picture.Width());
  // Row 0 is the header, so numbering starts at row 1. It is done before a table file is loaded,
  // so a picture without one has its numbers too.
  for (int row = 1; row < cells.RowCount(); ++row) {
    cells.SetCell(0, row, IntToStr(row));
  }
  if (FileExists(dataFile)) {
    try {
      ConcerningFile(dataFile, FileRole::kTable,
                     [&] { LoadTable(cells, dataFile, ColumnCountForWidth(picture.Width())); });
    } catch (const Exception& error) {
      report.problem = AutoProblem::PictureUnreadable;
      report.detail = Words(error, language);
      return report;
    }
    // The header row is left out, as it holds the columns' x. A table with numbered but empty
    // lines, such as ",0,10," over "1,,,", does not stop the run here.
    if (LinesHoldHeights(cells, 1, cells.RowCount() - 1)) {
      report.problem = AutoProblem::TableHoldsLines;
      report.detail = dataFile;
      return report;
    }
  }
  // Changes the window made and did not save would be offered back over the
  // lines written here.
  if (const std::string journal = JournalFileName(dataFile); FileExists(journal)) {
    report.problem = AutoProblem::UnsavedChanges;
    report.detail = journal;
    return report;
  }

  session.AxesFile = AxesFileName(dataFile);
  // Asked once, before anything is written, and used again at the saving: an axes file the picture
  // already has takes precedence over `axesFrom` and is not written again.
  const bool ownAxes = FileExists(session.AxesFile);
  Calibration& axes = session.Axes;
  if (ownAxes) {
    if (!ReadAxesFile(session.AxesFile, session.AxesFile, axes, report, language)) {
      return report;
    }
  } else if (axesFrom) {
    if (!ReadAxesFile(*axesFrom, *axesFrom, axes, report, language)) {
      return report;
    }
  } else {
    // Found from the picture's own tick labels, as Find axes finds them.
    TextReader* reader = ThreadReader();
    FoundAxes found;
    if (reader != nullptr) {
      found = FindAxes(picture, *reader);
    } else {
      // Without a reader no search is made, and both axes carry that as their problem. The second
      // entry is marked as Y because the loop below asks for X and Y by axis.
      for (FoundAxis& axis : found.axes) {
        axis.problem = FindProblem::NotTheReader;
      }
      found.axes[1].axis = Axis::Y;
    }
    std::string why;
    // Goes on after an axis that was not found, so that the detail names both, joined by "; ". An
    // axis found alone is put into `axes` but not saved, since the return below comes first.
    for (const Axis axis : {Axis::X, Axis::Y}) {
      const FoundAxis& a = found.Of(axis);
      if (a.Found()) {
        axes.ReplaceAxis(axis, a.points, a.scale, a.kind, a.lean);
      } else {
        why += (why.empty() ? "" : "; ") + FoundAxisLine(a, language);
      }
    }
    if (!why.empty()) {
      report.problem = AutoProblem::NoAxes;
      report.detail = session.AxesFile + ": " + why;
      return report;
    }
  }
  // Asked of axes from all three sources, since tracing and values need both directions. X comes
  // first, so when neither fits the detail tells of X.
  for (const Axis axis : {Axis::X, Axis::Y}) {
    if (!axes.Fit(axis)) {
      report.problem = AutoProblem::AxisNotFitted;
      report.detail = AxesFaultMessage(axes.Problem(axis));
      return report;
    }
  }
  // Set before the tracing, so a report of no curves still carries the calibration and its
  // residual.
  report.calibrated = true;
  report.worstResidual = WorstResidual(axes);

  // With axes from a file this can be the first call for a reader, and it may give null: missing
  // Tesseract stops the search for axes, not the run as such. `cells` is the grid saved below.
  const TracedCurves traced = TraceAllCurves(picture, cells, 1, ThreadReader());
  report.curves = int(traced.curves.size());
  report.filled = traced.filled;
  report.unsure = traced.unsure;
  report.unsureLines = traced.unsureLines;
  if (traced.curves.empty()) {
    report.problem = AutoProblem::NoCurves;
    return report;
  }
  // The labels and the file name are set before SaveLines is called, and the values take their
  // line names from the same labels.
  session.PointLabels = traced.labels;
  session.LinesFile = LineLabelsFileName(dataFile);
  try {
    // The table alone: no journal is touched.
    SaveTable(cells, dataFile);
    // Each name is added after its write has returned. If the second write throws, `written` holds
    // the table alone, and that file stays on disk.
    report.written.push_back(dataFile);
    if (!ownAxes) {
      WriteFileAtomically(session.AxesFile, axes.ToText());
      report.written.push_back(session.AxesFile);
    }
    session.SaveLines();
    report.written.push_back(session.LinesFile);
    ValuesOptions options;
    options.pictureHeight = picture.Height();
    // A pointer to the session's own labels, so the session must outlive the call of SaveValues.
    options.lineNames = &session.PointLabels;
    const std::string valuesFile = ValuesFileName(dataFile, ValuesForm::Short);
    CellsOfTable(dataFile, [&] { SaveValues(cells, axes, options, valuesFile); });
    report.written.push_back(valuesFile);
  } catch (const Exception& error) {
    report.problem = AutoProblem::NotWritten;
    report.detail = Words(error, language);
    return report;
  }
  // These two problems are set with the files already written: the picture still counts as needing
  // a person. Only one problem fits in the report, so unsure places hide loose axes, and a
  // residual of exactly kLooseResidual passes.
  if (report.unsure > 0) {
    report.problem = AutoProblem::Unsure;
  } else if (report.worstResidual > kLooseResidual) {
    report.problem = AutoProblem::LooseAxes;
  }
  return report;
}

int RunAuto(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& pictures = commandLine.pictures;
  const Language language = LanguageOfFolder();
  // Both vectors get their full size before a thread starts, so no slot moves while workers run.
  // `done` packs its flags as bits, so even writes to different pictures need the mutex.
  std::vector<AutoReport> reports(pictures.size());
  std::vector<bool> done(pictures.size(), false);
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  // hardware_concurrency may return 0, hence the floor of 1. Three pictures on eight cores get
  // three threads, twelve on four get four.
  const std::size_t workers =
      std::min<std::size_t>(pictures.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      // The atomic increment hands each index to one worker only. A worker ends when the index it
      // draws is past the last picture.
      for (std::size_t i = next++; i < pictures.size(); i = next++) {
        AutoReport report;
        // An exception that left the thread's function would end the whole program, so it becomes
        // this picture's report. The name is set again there because the assignment never took
        // place.
        try {
          report = AutoPicture(pictures[i], commandLine.axesFrom, commandLine.pdfPage,
                               commandLine.pdfDpi, language);
        } catch (const std::exception& error) {
          report.picture = pictures[i];
          report.problem = AutoProblem::NotWritten;
          report.detail = error.what();
        }
        // Taken only after the slow work, so that pictures really run in parallel.
        const std::lock_guard lock(mutex);
        reports[i] = std::move(report);
        done[i] = true;
        finished.notify_all();
      }
    });
  }
  // The lines in the order given, each as soon as those before it are out.
  const auto began = std::chrono::steady_clock::now();
  auto lastShown = began;
  bool needsPerson = false;
  std::size_t printed = 0;
  std::size_t finishedCount = 0;
  std::unique_lock lock(mutex);
  while (printed < pictures.size()) {
    // The wait releases the mutex, which lets workers store their reports. It may return without
    // news, so the loop checks `done` itself; the 200 ms limit also covers a notification sent
    // before the wait began and keeps the progress going while no picture finishes.
    finished.wait_for(lock, std::chrono::milliseconds(200));
    while (printed < pictures.size() && done[printed]) {
      out << AutoLine(reports[printed], language) << "\n" << std::flush;
      needsPerson = needsPerson || reports[printed].problem != AutoProblem::None;
      ++printed;
    }
    // Counts all finished pictures, printed or not: with the first still running and the next two
    // done, nothing is printed yet but the count is 2.
    finishedCount = std::size_t(std::count(done.begin(), done.end(), true));
    const auto now = std::chrono::steady_clock::now();
    if (pictures.size() > 1 && now - began >= kQuietRun && now - lastShown >= kQuietRun &&
        finishedCount < pictures.size()) {
      err << AutoProgress(finishedCount, pictures.size(), language) << "\n" << std::flush;
      lastShown = now;
    }
  }
  lock.unlock();
  // The threads use this function's locals by reference and must end before these go; destroying a
  // thread not yet joined would terminate the program.
  for (std::thread& thread : threads) {
    thread.join();
  }
  return needsPerson ? kExitNeedsPerson : kExitOk;
}

}  // namespace vantrel
