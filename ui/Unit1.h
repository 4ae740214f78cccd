// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: every control, the session it shows and one handler per event.
// Handler bodies live in the form_*.cpp files of their subsystem (run/, view/,
// commands/); this header is the one place that lists them.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/axes_finder.h"
#include "model/axes.h"
#include "model/picture_source.h"
#include "run/session.h"
#include "ui/texts.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QShortcut;

namespace vantrel {

class AxesWindow;
class TextReader;
struct PictureOverlay;
class PlotWindow;
struct PlotData;
class CornerNotes;
class Dialogs;
class GridCells;
class MirrorBackup;
struct RecentPicture;
class TBitmap;
class TImage;
class TSpinEdit;
class TStringGrid;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Builds every control and its wiring, then runs FormCreate (before the
  // window is first shown, so its messages come first). `dialogs` outlives the
  // window; `source` names the picture worked on.
  explicit TForm1(Dialogs& dialogs, PictureSource source = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Client size at design time (with the frame the window is 735 by 614),
  // below the menu bar, which the window grows by; the table's height along
  // the bottom and the command panel's width.
  static constexpr int kClientWidth = 727;
  static constexpr int kClientHeight = 587;
  static constexpr int kGridHeight = 145;
  static constexpr int kPanelWidth = 97;

  // The work shown: everything of the picture worked on, replaced whole when
  // another picture is opened. Tests read it, a bench may switch a part
  // of it off; the window changes it through its commands.
  const Session& CurrentSession() const { return *session_; }
  Session& CurrentSession() { return *session_; }

  // Grows the window so that the whole picture shows, where the screen's
  // available area allows, never below its size without a picture, centred
  // on the screen (view/form_picture.cpp). For a start on a named picture
  // and after each switch.
  void FitWindowToPicture();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // --- Controls -----------------------------------------------------------
  // The menu bar, in menu order. Its items are the very actions of the
  // buttons and the popup menus, so that a command's key, caption and
  // enabled state are the same wherever it is offered.
  QMenuBar* MenuBar1 = nullptr;
  QMenu* FileMenu1 = nullptr;  // Open1, OpenRecent1, Save1, ExportValues1, Quit1
  QAction* Quit1 = nullptr;    // Ctrl+Q
  QMenu* EditMenu1 = nullptr;  // Undo1, Redo1
  QMenu* ViewMenu1 = nullptr;  // the zoom, AxesGrid1, PlotValues1
  QAction* ZoomIn1 = nullptr;
  QAction* ZoomOut1 = nullptr;
  QAction* ActualSize1 = nullptr;
  QAction* FitPicture1 = nullptr;
  // NextLine1, PreviousLine1, TraceCurve1, TraceAllCurves1, cRearLine1
  QMenu* LineMenu1 = nullptr;
  QMenu* AxesMenu1 = nullptr;  // XAxisValue1, YAxisValue1, Axes1
  QMenu* HelpMenu1 = nullptr;
  QAction* UserGuide1 = nullptr;  // F1
  QAction* KeyboardShortcuts1 = nullptr;
  QAction* About1 = nullptr;

  QScrollArea* ScrollBox1 = nullptr;
  TImage* Image1 = nullptr;
  TStringGrid* StringGrid1 = nullptr;
  QFrame* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QLabel* Panel7 = nullptr;
  TSpinEdit* SpinEdit1 = nullptr;
  QLabel* Panel8 = nullptr;
  QPushButton* Button3 = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QRadioButton* RadioGroup1On = nullptr;
  QRadioButton* RadioGroup1Off = nullptr;
  QFrame* Panel2 = nullptr;
  QPushButton* Button5 = nullptr;
  QLabel* Panel3 = nullptr;
  QLabel* Panel4 = nullptr;
  QPushButton* Button6 = nullptr;
  QLabel* Panel5 = nullptr;
  QLabel* Panel6 = nullptr;
  QPushButton* Button4 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button8 = nullptr;
  QPushButton* Button9 = nullptr;

  // Table menu, in menu order.
  QMenu* PopupMenu1 = nullptr;
  QAction* Begin1 = nullptr;
  QAction* End1 = nullptr;
  QAction* EndCulcBegin1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Clear1 = nullptr;
  QAction* Inputdirect1 = nullptr;
  QAction* Upsameas1 = nullptr;
  QAction* Downsameas1 = nullptr;
  QAction* Leftsameas1 = nullptr;
  QAction* Rightsameas1 = nullptr;

  // Picture menu, in menu order.
  QMenu* PopupMenu2 = nullptr;
  QAction* CrearData1 = nullptr;
  QMenu* cRearLine1 = nullptr;
  QAction* Before1 = nullptr;
  QAction* After1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* Line1 = nullptr;
  QAction* PreviousLine1 = nullptr;
  QAction* NextLine1 = nullptr;
  QAction* N2 = nullptr;  // separator before the axes items
  QAction* XAxisValue1 = nullptr;
  QAction* YAxisValue1 = nullptr;
  QAction* Axes1 = nullptr;
  QAction* FindAxes1 = nullptr;  // Ctrl+F anywhere in the window
  QAction* AxesFrom1 = nullptr;
  QAction* ExportValues1 = nullptr;
  QAction* AxesGrid1 = nullptr;  // checkable; Ctrl+G anywhere in the window
  QAction* PlotValues1 = nullptr;
  QAction* N3 = nullptr;  // separator before the trace
  QAction* TraceCurve1 = nullptr;
  QAction* TraceAllCurves1 = nullptr;
  // Checkable: while on, a click on the picture adds, selects or moves a
  // point of the points layer instead of writing a height.
  QAction* Points1 = nullptr;
  QAction* FindMarkers1 = nullptr;
  QAction* N4 = nullptr;  // separator before the pictures
  // Ctrl+O anywhere in the window too.
  QAction* Open1 = nullptr;
  // Filled from the recent pictures each time the picture menu opens.
  QMenu* OpenRecent1 = nullptr;
  // Shown for a PDF only; Ctrl+Page Up / Down anywhere in the window, Page Up
  // / Down while the picture area has the keyboard focus.
  QAction* PreviousPage1 = nullptr;
  QAction* NextPage1 = nullptr;

  // Actions bound to no control.
  QAction* Action1 = nullptr;
  QAction* Action2 = nullptr;

  // Window keys: Ctrl+Z takes back the table's last change, Ctrl+Shift+Z and
  // Ctrl+Y make it again; each is greyed when there is nothing to take back
  // or make again, and names the step. While the current-line box has the
  // focus its own text undo takes Ctrl+Z.
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  // Delete, while a point is selected: it goes.
  QAction* DeletePoint1 = nullptr;
  // Ctrl+V: a picture on the clipboard, saved as PNG and opened. The
  // current-line box takes Ctrl+V for its own text while it has the focus.
  QAction* Paste1 = nullptr;

  // Small texts over the picture area's corners.
  CornerNotes* PictureNotes = nullptr;

  // The points and scales of the axes, made on first use of "Axes...".
  AxesWindow* AxesWindow1 = nullptr;
  // The traced lines in chart values, made on first use of "Plot values...".
  PlotWindow* PlotWindow1 = nullptr;

  // --- Handlers (run/) ----------------------------------------------------
  void FormCreate();
  void FormClose();
  void Button1Click();  // Load
  void Button2Click();  // Save
  void SpinEdit1Change();

  // --- Handlers (view/) ---------------------------------------------------
  void Button3Click();  // Line: the redraw
  void ZoomIn1Click();
  void ZoomOut1Click();
  void ActualSize1Click();
  void FitPicture1Click();

  // --- Handlers (commands/) -----------------------------------------------
  void Image1MouseMove(int x, int y);
  void Image1Click();
  void RadioGroup1Click();  // "Line always" on or off
  void CrearData1Click();
  void Before1Click();
  void After1Click();
  void Save1Click();
  void Line1Click();
  void PreviousLine1Click();
  void NextLine1Click();
  void TraceCurve1Click();
  void TraceAllCurves1Click();
  // commands/form_points.cpp
  void Points1Click();
  void FindMarkers1Click();
  void DeletePoint1Click();
  void Image1Press();
  void XAxisValue1Click();
  void YAxisValue1Click();
  void Axes1Click();
  void FindAxes1Click();  // commands/form_find_axes.cpp
  void AxesFrom1Click();
  void ExportValues1Click();
  void AxesGrid1Click();    // view/form_axes_grid.cpp
  void PlotValues1Click();  // commands/form_plot.cpp
  void PlotWindow1Save();
  // From the Axes window.
  void AxesWindow1DeletePoint(Axis axis, int index);
  void AxesWindow1ScaleChange(Axis axis, AxisScale scale);

  void StringGrid1SelectCell(int col, int row);
  void Clear1Click();
  void Inputdirect1Click();
  void Upsameas1Click();
  void Downsameas1Click();
  void Leftsameas1Click();
  void Rightsameas1Click();

  void Button5Click();  // Begin
  void Button6Click();  // End
  void Button4Click();  // culc
  void Begin1Click();
  void End1Click();
  void EndCulcBegin1Click();

  void Button7Click();  // Safety
  void Button8Click();  // Horizontal mirror
  void Button9Click();  // Vertical mirror

  void Action1Execute();  // reference lines
  void Action2Execute();  // Japanese captions

  // --- Handlers (run/form_history.cpp) ------------------------------------
  void Undo1Click();
  void Redo1Click();

  // --- Handlers (ui/form_menu_bar.cpp) ------------------------------------
  void UserGuide1Click();
  void KeyboardShortcuts1Click();
  void About1Click();

  // --- Handlers (run/form_open.cpp): another picture ----------------------
  void Open1Click();
  void OpenRecent1Click(const RecentPicture& picture);
  void PreviousPage1Click();
  void NextPage1Click();
  void Paste1Click();
  // A file dropped onto the window (run once the drop is over).
  void FormDrop(const std::string& fileName);

  // --- Helpers shared by the handlers -------------------------------------
  GridCells& Cells();
  TBitmap& Picture();
  // The current line: the number shown in SpinEdit1 (1 when not a number).
  int CurrentLine() const;
  // Sets the current line through its control (clamped to 1..1000) and runs
  // SpinEdit1Change on this stack when the shown text changed.
  void SetCurrentLine(int value);

  // What the handlers do, under the names the handlers call each other by.
  // run/
  void Load();  // the picture, its guides and its table
  void Save();  // the table under DataFileName
  // run/form_history.cpp
  // At start-up, after the load: offers back the changes a journal holds;
  // true when they were restored.
  bool OfferJournalChanges();
  // After each user action: its unsaved changes go to the journal, and a
  // journal that cannot be written is told once.
  void JournalAction();
  // The answer No: the journal is renamed so that no start offers it, or,
  // where that fails, kept as it is, with a message.
  void SetAsideJournal(const std::string& journalName, const std::string& setAsideName);
  // Undo and Redo greyed or not, each naming the step it would take.
  void ShowUndoState();
  // view/
  void Redraw();  // the picture again, every line, the current one in lime
  // commands/
  void MarkBegin();
  void MarkEnd();
  void ShowMarks();            // the segment's readouts
  void ShowMirrorSwitch();     // the mirror buttons enabled with the safety switch
  void FillBetweenMarks();     // the straight fill between Begin and End
  void OfferReferenceLines();  // for a picture with no table file yet
  void LoadAxes();             // NAME.axes beside the table, if any
  // commands/form_points.cpp
  void LoadPointsFile();  // NAME-points.csv beside the table, if any
  // commands/form_trace.cpp: NAME-lines.csv beside the table, if any.
  void LoadLinesFile();
  // A click in Points mode: select or move the point under the press, or add
  // one at the marker's centre.
  void PointsRelease();
  // The crosses of every point, the selected one marked, and the places the
  // last find was unsure of; Delete enabled with a selection.
  void ShowPoints();
  void AddAxisPoint(Axis axis);
  void AxesChanged();      // store the points, refresh the Axes window and the note
  void PlaceAxesWindow();  // beside the main window, the first time it shows
  void ShowChartValues();
  void ExportStepValues();  // the values at a regular X step
  // The save dialog for an export, offering `offered` beside the picture;
  // nullopt when cancelled.
  std::optional<std::string> AskValuesFile(const std::string& offered);
  // The fitted grid over the picture while "Axes grid" is on and both axes
  // are fitted, none otherwise (view/form_axes_grid.cpp).
  void ShowAxesGrid();
  // The labels Find axes read, onto the overlay, while the Axes window is
  // open (commands/form_find_axes.cpp).
  void AddFoundLabels(PictureOverlay& overlay) const;
  // The plot window's lines and axes again, when it is open.
  void RefreshPlot();
  // What the plot window shows: the lines and the points in chart values.
  PlotData PlotOfPicture();
  // The plot window follows the changes of the table view (a new view for
  // each picture opened).
  void FollowTableInPlot();
  // After a switch: the new picture's plot where its axes are fitted, else no
  // plot window, as the one before shows a table that is no longer there.
  void ShowPlotOfNewPicture();
  // ui/
  void ShowJapaneseCaptions();
  void ShowCaptions(Language language);
  // The window's caption: the picture named, or the program's name.
  void ShowCaption();

  // The closing (ui/): true when the table was saved, or the user chose to
  // go on without it after the question that follows a failed save.
  bool ClosingAllowed();

  // run/form_switch.cpp: the switch to another picture, a close followed by
  // a start on it as `vantrel PICTURE` would make. `pictureName` is a path
  // as the user gave it (relative to the working folder, or absolute).
  void OpenPicture(const std::string& pictureName, int pdfPage);
  // A new session on `source` in place of the one shown, and the window
  // showing it; then FormCreate and what follows every start.
  void StartOn(PictureSource source);
  // The window as a start shows it, for the session now held: the table
  // view of its cells, the controls, the captions, the view reset.
  void ShowNewSession();
  // After every start: the page items and keys for a PDF, the picture among
  // the recent ones.
  void AfterStart();
  // run/form_open.cpp
  void TurnPage(int step);
  void FillRecentMenu();
  // The folder of the picture shown, empty in the table-only window.
  std::string ShownPictureFolder() const;

  // run/
  // The table-only window: no picture surface, no command panel, and the
  // commands that need a picture greyed in the menu bar.
  void ShutPictureSide();
  // The picture side up or down as the session has it.
  void ShowPictureSide();
  // The commands of the picture side, enabled or greyed with it.
  void EnablePictureCommands(bool enabled);

  // view/
  void PreparePicture(const std::string& fileName);
  // The picture as its file holds it: no guides, no lines.
  void LoadPlainPicture();
  // Decodes another picture file before the window switches to it, raising
  // its error while the picture shown stays.
  void CheckPicture(const std::string& fileName, int pdfPage);
  void SizeColumns();
  void DrawAllLines();

  // Runs a handler entered from Qt inside the guard (error box on failure);
  // `command` names what it changes in the table for Undo and Redo (the
  // control's or action's name).
  bool RunGuarded(const std::function<void()>& handler, std::string_view command = {});

  void BuildControls();
  // A table view of the session's cells in the table's place (at start, and
  // for each picture opened after it).
  void BuildTable();
  void BuildMenus();
  int MenuBarHeight() const;
  // ui/form_menu_bar.cpp: the menu bar over the menus' own actions.
  void BuildMenuBar();
  void WireEvents();
  // After a failed save at closing: true when the user chooses to close all
  // the same.
  bool LeaveWithoutSaving();
  // commands/: writes the mirrored table under `prefix` + DataFileName, or
  // puts table and name back as `before` has them when that fails.
  void StoreMirrored(const char* prefix, const MirrorBackup& before);

  // Places the table, the command panel and the picture area for the current
  // client size (the picture area takes the panel's place while it is hidden).
  void LayOut();

 public:
  // What reads the labels for Find axes and the legend's words for Trace all
  // curves: Tesseract, made at first use, or one a test puts in its place.
  void SetTextReader(std::unique_ptr<TextReader> reader);

 private:
  Dialogs& dialogs_;
  // Made before any control, so that every control can show it.
  std::unique_ptr<Session> session_;
  std::unique_ptr<TextReader> textReader_;
  // The labels the last "Find axes" read, boxed on the picture while the
  // Axes window is open; none after the axes were taken from elsewhere.
  std::vector<FoundLabel> foundLabels_;
  // Page Down and Page Up in the picture area, for a PDF only.
  QShortcut* pageDownKey_ = nullptr;
  QShortcut* pageUpKey_ = nullptr;
  // Handlers running, the outermost first (RunGuarded).
  int guardDepth_ = 0;
};

}  // namespace vantrel
