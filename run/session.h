// SPDX-License-Identifier: GPL-3.0-or-later
// The work on one picture: the program state under its own names, the table's
// cells and their history, the journal of unsaved changes, the axes, the marks
// and switches. The window shows a session and changes it through its
// commands; opening another picture makes a new one, so nothing of the picture
// before can be carried over by being forgotten. No Qt: tests and batch runs
// build sessions without a window.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/axes.h"
#include "model/journal.h"
#include "model/language.h"
#include "model/picture_source.h"
#include "model/set_labels.h"
#include "model/table_file.h"
#include "platform/core/edit_history.h"
#include "platform/core/grid_cells.h"
#include "platform/core/point_sets.h"

namespace vantrel {

// A journal found beside the table (or in the state folder) at start-up that
// holds changes the table file does not.
struct JournalOffer {
  std::string fileName;
  JournalPlace place = JournalPlace::kBesideTable;
  JournalContents contents;
  // Where No sets it aside (named after its last change); "" where its place
  // has no name for it.
  std::string setAsideName;
};

class Session {
 public:
  explicit Session(PictureSource source = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // --- Program state ------------------------------------------------------
  PictureSource Source;
  // The table file in use; empty until a table was read (or found missing),
  // and then nothing is saved at closing.
  std::string DataFileName;
  // The last pointer position over the picture, in picture pixels.
  int PointerX = 0;
  int PointerY = 0;
  // The last cell selected in the table view.
  int SelCol = 0;
  int SelRow = 0;
  // The segment's marks, each placed on a selected cell by Begin or End.
  int BeginCol = 0;
  int BeginRow = 0;
  int EndCol = 0;
  int EndRow = 0;
  bool BeginPlaced = false;
  bool EndPlaced = false;
  // Set at start-up when a language marker (jp.doc, jp.txt, jp.bmp) is there.
  bool JapaneseMode = false;
  // The row being traced: the number the current-line box shows (1 when its
  // text is no number), not limited to 1..1000 while typed.
  int CurrentLine = 1;

  // --- Switches -----------------------------------------------------------
  // "Line always": every click redraws.
  bool LineAlways = false;
  // The safety switch: the two mirror commands may run.
  bool MirrorsEnabled = false;
  // "Axes grid": the fitted grid over the picture while both axes are fitted.
  bool AxesGridShown = false;
  // The picture surface and the command panel; down in the table-only window
  // (no picture, or one that cannot be shown).
  bool PictureSideUp = true;

  // --- The table and the points -------------------------------------------
  GridCells Cells;
  // The points layer: sets of points at their own x (a scatter plot's
  // markers), stored in PointsFile (NAME-points.csv), which stays empty until
  // it was looked for at start-up; each set's name and colour.
  PointSets Points;
  std::string PointsFile;
  SetLabels PointLabels;
  // Records every change of Cells and Points, grouped per user action.
  EditHistory History{Cells, &Points};

  // --- The points layer's work ---------------------------------------------
  // "Points": a click adds, selects or moves a point instead of writing a
  // height.
  bool PointsMode = false;
  // The point selected, the one a press over the picture caught and where the
  // press was, and the places the last "Find similar markers" was unsure of.
  std::optional<PixelPoint> SelectedPoint;
  std::optional<PixelPoint> PressedPoint;
  int PressX = 0;
  int PressY = 0;
  std::vector<PixelPoint> UnsurePoints;
  // The points file read was damaged: it is kept as it is until points are
  // saved, then set aside.
  bool PointsFileDamaged = false;

  // --- The lines' names and colours ---------------------------------------
  // A traced line's name and colour are those of the set of its number
  // (PointLabels). The lines' are stored in LinesFile (NAME-lines.csv), which
  // stays empty until it was looked for at start-up; a damaged one read is
  // kept as it is until a command names or colours lines again.
  std::string LinesFile;
  bool LinesFileDamaged = false;
  // The names and colours before and after each step of the history that
  // changed them, by the step's place in it.
  struct LabelsStep {
    std::size_t step = 0;  // the history's UndoCount just after the step
    SetLabels before;
    SetLabels after;
  };
  std::vector<LabelsStep> LabelsSteps;

  // --- The axes -----------------------------------------------------------
  // The reference points and their fits; stored in AxesFile, which stays
  // empty until the table's axes file was looked for at start-up.
  Calibration Axes;
  std::string AxesFile;

  // --- The journal --------------------------------------------------------
  JournalWriter Journal;
  // A write failed (or a step could not be kept): the journal misses a step,
  // so nothing more goes into it until the next save.
  bool JournalBroken = false;
  // The failure was told; it is told once a session.
  bool JournalFailureShown = false;
  // The journals the user chose not to restore (set aside, or held where they
  // lay) apply to the table as it was read at start-up.
  struct DeclinedJournals {
    std::string tableFileName;
    TableFingerprint table;
  };
  std::optional<DeclinedJournals> Declined;
  // A declined journal that could not be set aside: no journal is written
  // while it lies in the journal's place.
  std::string HeldJournal;

  // The words' language.
  Language UiLanguage() const { return JapaneseMode ? Language::Japanese : Language::English; }
  // The page shown when the picture is a PDF, 0 when it is not.
  int PdfPage() const;
  // Whether both marks lie on one line: both on the same row, or neither
  // placed (the two row readouts then show the same text, none).
  bool MarksOnOneLine() const;

  // The set a click in Points mode adds to: the current line's number.
  int CurrentSet() const;

  // The running action changed the names and colours from `before` to what
  // PointLabels holds: they are stored, and follow its step when it is
  // undone or made again.
  void LabelsChanged(SetLabels before);
  // After an undo or redo: the names and colours of the step taken back or
  // made again, stored.
  void LinesFollowHistory();
  // PointLabels into LinesFile, where it was looked for.
  void SaveLines();

  // Writes the table under DataFileName and the points, then forgets the
  // journal.
  void Save();
  // The points into PointsFile, where it was looked for; a damaged file read
  // is set aside (NAME-points.csv.damaged) before points are saved over it.
  void SavePoints();
  // After each user action: its changes since the last save go to the
  // journal. True when the journal could not be written and that was not yet
  // told this session.
  bool JournalAction();
  // This session's journal goes (not one that could not be set aside).
  void RemoveJournal();
  // After a save: the journal is no longer needed, nor are the journals set
  // aside when the table saved is not the one they were set aside from.
  void ForgetJournal();
  // Where the table has declined journals, the table as read is noted.
  void NoteDeclinedJournals();
  // At start-up, after the table was read: a journal with changes the table
  // file does not hold, if there is one. An empty or stale one is removed.
  std::optional<JournalOffer> FindJournalChanges();
  // Yes to the offer: its steps are made again, each one that can be undone,
  // and the next actions go after its last whole record.
  void RestoreJournal(const JournalOffer& offer);
};

}  // namespace vantrel
