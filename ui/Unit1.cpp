// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "model/journal.h"
#include "platform/core/edit_history.h"
#include "platform/core/progress.h"
#include "platform/core/text_reader.h"
#include "platform/widgets/busy_progress.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "ui/axes_window.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The fonts the window was designed with, mapped to the fonts installed here.
void InstallFontSubstitutes() {
  // Font substitutes belong to the whole application, and they have to be known before the fonts
  // below are resolved.
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

// Sizes are in pixels, not points, because the controls sit at fixed pixel positions: text sized
// in points would grow with the screen's dpi and outgrow its button.
QFont PixelFont(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  return font;
}

// The name does two jobs: it picks the English caption, and as the object name it is what
// ShowCaptions searches for. Renaming a control means changing the caption table with it.
QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(Q(EnglishCaption(name)), parent);
  button->setObjectName(Q(name));
  button->setGeometry(left, top, width, height);
  return button;
}

// A panel used as a plain text readout.
QLabel* MakeReadout(QWidget* parent, const char* name, int left, int top, int width, int height,
                    QFrame::Shadow shadow) {
  auto* label = new QLabel(parent);
  label->setObjectName(Q(name));
  label->setGeometry(left, top, width, height);
  label->setFrameStyle(QFrame::Panel | shadow);
  label->setLineWidth(1);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QFrame* MakePanel(QWidget* parent, const char* name, QFrame::Shadow shadow) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(Q(name));
  panel->setFrameStyle(QFrame::Panel | shadow);
  return panel;
}

QAction* MakeItem(QMenu* menu, const char* name) {
  QAction* action = menu->addAction(Q(EnglishCaption(name)));
  action->setObjectName(Q(name));
  return action;
}

QAction* MakeSeparator(QMenu* menu, const char* name) {
  QAction* separator = menu->addSeparator();
  separator->setObjectName(Q(name));
  return separator;
}

}  // namespace

TForm1::TForm1(Dialogs& dialogs, PictureSource source, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), session_(std::make_unique<Session>(std::move(source))) {
  InstallFontSubstitutes();
  setObjectName(QStringLiteral("Form1"));
  ShowCaption();
  setFont(PixelFont(QStringLiteral("Arial"), 12));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);  // the system's button face colour

  BuildControls();
  BuildMenus();
  BuildMenuBar();
  WireEvents();
  // The design size below the bar: the window grows by the bar's height.
  resize(kClientWidth, kClientHeight + MenuBarHeight());
  LayOut();
  // A file dropped anywhere on the window is opened.
  setAcceptDrops(true);

  RunGuarded([this] { FormCreate(); }, "FormCreate");
  AfterStart();
}

void TForm1::ShowCaption() {
  // A picture named on the command line is named in the caption (by the
  // system's encoding of file names, which need not be UTF-8).
  setWindowTitle(
      session_->Source.named
          ? QFile::decodeName(
                NamedPictureCaption(session_->Source.fileName, session_->PdfPage()).c_str())
          : Q(kProgramCaption));
}

// The table view goes before the session whose cells it shows.
TForm1::~TForm1() {
  delete StringGrid1;
}

void TForm1::BuildControls() {
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Clicks on the picture must leave the focus where it is; Tab reaches it,
  // for a PDF's Page Up and Page Down.
  ScrollBox1->setFocusPolicy(Qt::TabFocus);
  Image1 = new TImage();
  Image1->setObjectName(QStringLiteral("Image1"));
  ScrollBox1->setWidget(Image1);
  PictureNotes = new CornerNotes(ScrollBox1);
  PictureNotes->setObjectName(QStringLiteral("PictureNotes"));

  BuildTable();

  Panel1 = MakePanel(this, "Panel1", QFrame::Sunken);
  Button1 = MakeButton(Panel1, "Button1", 14, 8, 67, 17);
  Button1->setEnabled(false);
  Button2 = MakeButton(Panel1, "Button2", 14, 28, 67, 21);
  Panel7 = MakeReadout(Panel1, "Panel7", 52, 54, 35, 17, QFrame::Sunken);
  SpinEdit1 = new TSpinEdit(Panel1);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setGeometry(4, 76, 45, 26);
  SpinEdit1->setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), 16));
  Panel8 = MakeReadout(Panel1, "Panel8", 52, 76, 35, 26, QFrame::Sunken);
  Button3 = MakeButton(Panel1, "Button3", 14, 108, 67, 21);

  RadioGroup1 = new QGroupBox(Q(EnglishCaption("RadioGroup1")), Panel1);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setGeometry(8, 136, 81, 49);
  RadioGroup1On = new QRadioButton(Q(kLineAlwaysOnCaption), RadioGroup1);
  RadioGroup1On->setObjectName(QStringLiteral("RadioGroup1On"));
  RadioGroup1On->setGeometry(8, 14, 68, 16);
  RadioGroup1Off = new QRadioButton(Q(kLineAlwaysOffCaption), RadioGroup1);
  RadioGroup1Off->setObjectName(QStringLiteral("RadioGroup1Off"));
  RadioGroup1Off->setGeometry(8, 30, 68, 16);
  RadioGroup1Off->setChecked(true);

  Panel2 = MakePanel(Panel1, "Panel2", QFrame::Raised);
  Panel2->setGeometry(8, 188, 81, 105);
  Button5 = MakeButton(Panel2, "Button5", 8, 4, 65, 17);
  Panel3 = MakeReadout(Panel2, "Panel3", 8, 24, 29, 17, QFrame::Sunken);
  Panel4 = MakeReadout(Panel2, "Panel4", 40, 24, 33, 17, QFrame::Sunken);
  Button6 = MakeButton(Panel2, "Button6", 8, 44, 65, 17);
  Panel5 = MakeReadout(Panel2, "Panel5", 8, 64, 29, 17, QFrame::Sunken);
  Panel6 = MakeReadout(Panel2, "Panel6", 40, 64, 33, 17, QFrame::Sunken);
  Button4 = MakeButton(Panel2, "Button4", 8, 84, 65, 17);

  GroupBox1 = new QGroupBox(Q(EnglishCaption("GroupBox1")), Panel1);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 296, 81, 81);
  Button7 = MakeButton(GroupBox1, "Button7", 8, 16, 65, 17);
  Button8 = MakeButton(GroupBox1, "Button8", 8, 36, 65, 17);
  Button9 = MakeButton(GroupBox1, "Button9", 8, 56, 65, 17);
}

void TForm1::BuildTable() {
  TStringGrid* old = StringGrid1;
  StringGrid1 = new TStringGrid(session_->Cells, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  connect(StringGrid1, &TStringGrid::SelectCell, this,
          [this](int col, int row) { RunGuarded([&] { StringGrid1SelectCell(col, row); }); });
  connect(StringGrid1, &TStringGrid::ContextMenuRequested, this,
          [this](QPoint globalPos) { PopupMenu1->popup(globalPos); });
  if (old != nullptr) {
    // The new view takes the old one's place in the focus order; the old one
    // goes once the event that brought the new picture is over, as it may
    // be that event's receiver.
    setTabOrder(old, StringGrid1);
    QObject::disconnect(old, nullptr, this, nullptr);
    // Found by its name no more (tests find controls by their names).
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
    StringGrid1->show();
    LayOut();
  }
}

void TForm1::BuildMenus() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Begin1 = MakeItem(PopupMenu1, "Begin1");
  End1 = MakeItem(PopupMenu1, "End1");
  EndCulcBegin1 = MakeItem(PopupMenu1, "EndCulcBegin1");
  N1 = MakeSeparator(PopupMenu1, "N1");
  Clear1 = MakeItem(PopupMenu1, "Clear1");
  Inputdirect1 = MakeItem(PopupMenu1, "Inputdirect1");
  Upsameas1 = MakeItem(PopupMenu1, "Upsameas1");
  Downsameas1 = MakeItem(PopupMenu1, "Downsameas1");
  Leftsameas1 = MakeItem(PopupMenu1, "Leftsameas1");
  Rightsameas1 = MakeItem(PopupMenu1, "Rightsameas1");

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  CrearData1 = MakeItem(PopupMenu2, "CrearData1");
  cRearLine1 = PopupMenu2->addMenu(Q(EnglishCaption("cRearLine1")));
  cRearLine1->setObjectName(QStringLiteral("cRearLine1"));
  Before1 = MakeItem(cRearLine1, "Before1");
  After1 = MakeItem(cRearLine1, "After1");
  Save1 = MakeItem(PopupMenu2, "Save1");
  Line1 = MakeItem(PopupMenu2, "Line1");
  PreviousLine1 = MakeItem(PopupMenu2, "PreviousLine1");
  NextLine1 = MakeItem(PopupMenu2, "NextLine1");
  N2 = MakeSeparator(PopupMenu2, "N2");
  XAxisValue1 = MakeItem(PopupMenu2, "XAxisValue1");
  YAxisValue1 = MakeItem(PopupMenu2, "YAxisValue1");
  Axes1 = MakeItem(PopupMenu2, "Axes1");
  FindAxes1 = MakeItem(PopupMenu2, "FindAxes1");
  FindAxes1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  AxesFrom1 = MakeItem(PopupMenu2, "AxesFrom1");
  ExportValues1 = MakeItem(PopupMenu2, "ExportValues1");
  AxesGrid1 = MakeItem(PopupMenu2, "AxesGrid1");
  AxesGrid1->setCheckable(true);
  AxesGrid1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  PlotValues1 = MakeItem(PopupMenu2, "PlotValues1");
  N3 = MakeSeparator(PopupMenu2, "N3");
  TraceCurve1 = MakeItem(PopupMenu2, "TraceCurve1");
  TraceAllCurves1 = MakeItem(PopupMenu2, "TraceAllCurves1");
  Points1 = MakeItem(PopupMenu2, "Points1");
  Points1->setCheckable(true);
  FindMarkers1 = MakeItem(PopupMenu2, "FindMarkers1");
  N4 = MakeSeparator(PopupMenu2, "N4");
  Open1 = MakeItem(PopupMenu2, "Open1");
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  OpenRecent1 = PopupMenu2->addMenu(Q(EnglishCaption("OpenRecent1")));
  OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
  PreviousPage1 = MakeItem(PopupMenu2, "PreviousPage1");
  PreviousPage1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  NextPage1 = MakeItem(PopupMenu2, "NextPage1");
  NextPage1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));

  Action1 = new QAction(this);
  Action1->setObjectName(QStringLiteral("Action1"));
  Action2 = new QAction(this);
  Action2->setObjectName(QStringLiteral("Action2"));

  Undo1 = new QAction(this);
  Undo1->setObjectName(QStringLiteral("Undo1"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = new QAction(this);
  Redo1->setObjectName(QStringLiteral("Redo1"));
  Redo1->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  DeletePoint1 = new QAction(Q(EnglishCaption("DeletePoint1")), this);
  DeletePoint1->setObjectName(QStringLiteral("DeletePoint1"));
  DeletePoint1->setShortcut(QKeySequence(Qt::Key_Delete));
  DeletePoint1->setEnabled(false);
  Paste1 = new QAction(this);
  Paste1->setObjectName(QStringLiteral("Paste1"));
  Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // The zoom works anywhere in the window. Ctrl+Shift+= matches Ctrl++
  // through the keyboard map; a key sequence of its own would make it
  // ambiguous.
  ZoomIn1 = new QAction(Q(EnglishCaption("ZoomIn1")), this);
  ZoomIn1->setObjectName(QStringLiteral("ZoomIn1"));
  ZoomIn1->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  ZoomOut1 = new QAction(Q(EnglishCaption("ZoomOut1")), this);
  ZoomOut1->setObjectName(QStringLiteral("ZoomOut1"));
  ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  ActualSize1 = new QAction(Q(EnglishCaption("ActualSize1")), this);
  ActualSize1->setObjectName(QStringLiteral("ActualSize1"));
  ActualSize1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  FitPicture1 = new QAction(Q(EnglishCaption("FitPicture1")), this);
  FitPicture1->setObjectName(QStringLiteral("FitPicture1"));
  FitPicture1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
  // Window keys, also while the picture menu is closed.
  addActions({Undo1, Redo1, AxesGrid1, FindAxes1, Open1, PreviousPage1, NextPage1, Paste1, Save1,
              ZoomIn1, ZoomOut1, ActualSize1, FitPicture1, DeletePoint1});
}

void TForm1::WireEvents() {
  // Every entry from Qt runs its handler inside the guard; the sender's name
  // names the step of the history it makes.
  auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
    connect(sender, signal, this, [this, handler, name = sender->objectName().toStdString()] {
      RunGuarded([this, handler] { (this->*handler)(); }, name);
    });
  };
  on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
  on(Button3, &QPushButton::clicked, &TForm1::Button3Click);
  on(Button4, &QPushButton::clicked, &TForm1::Button4Click);
  on(Button5, &QPushButton::clicked, &TForm1::Button5Click);
  on(Button6, &QPushButton::clicked, &TForm1::Button6Click);
  on(Button7, &QPushButton::clicked, &TForm1::Button7Click);
  on(Button8, &QPushButton::clicked, &TForm1::Button8Click);
  on(Button9, &QPushButton::clicked, &TForm1::Button9Click);
  // The box's number is the current line, also when its change reaction may
  // not run (while long work lets events through).
  connect(SpinEdit1, &TSpinEdit::Changed, this,
          [this] { Guard(dialogs_, [this] { session_->CurrentLine = SpinEdit1->Value(); }); });
  on(SpinEdit1, &TSpinEdit::Changed, &TForm1::SpinEdit1Change);
  on(RadioGroup1On, &QRadioButton::toggled, &TForm1::RadioGroup1Click);
  on(Image1, &TImage::Clicked, &TForm1::Image1Click);

  on(Begin1, &QAction::triggered, &TForm1::Begin1Click);
  on(End1, &QAction::triggered, &TForm1::End1Click);
  on(EndCulcBegin1, &QAction::triggered, &TForm1::EndCulcBegin1Click);
  on(Clear1, &QAction::triggered, &TForm1::Clear1Click);
  on(Inputdirect1, &QAction::triggered, &TForm1::Inputdirect1Click);
  on(Upsameas1, &QAction::triggered, &TForm1::Upsameas1Click);
  on(Downsameas1, &QAction::triggered, &TForm1::Downsameas1Click);
  on(Leftsameas1, &QAction::triggered, &TForm1::Leftsameas1Click);
  on(Rightsameas1, &QAction::triggered, &TForm1::Rightsameas1Click);

  on(CrearData1, &QAction::triggered, &TForm1::CrearData1Click);
  on(Before1, &QAction::triggered, &TForm1::Before1Click);
  on(After1, &QAction::triggered, &TForm1::After1Click);
  on(Save1, &QAction::triggered, &TForm1::Save1Click);
  on(Line1, &QAction::triggered, &TForm1::Line1Click);
  on(PreviousLine1, &QAction::triggered, &TForm1::PreviousLine1Click);
  on(NextLine1, &QAction::triggered, &TForm1::NextLine1Click);
  on(XAxisValue1, &QAction::triggered, &TForm1::XAxisValue1Click);
  on(YAxisValue1, &QAction::triggered, &TForm1::YAxisValue1Click);
  on(Axes1, &QAction::triggered, &TForm1::Axes1Click);
  on(FindAxes1, &QAction::triggered, &TForm1::FindAxes1Click);
  on(AxesFrom1, &QAction::triggered, &TForm1::AxesFrom1Click);
  on(ExportValues1, &QAction::triggered, &TForm1::ExportValues1Click);
  on(AxesGrid1, &QAction::triggered, &TForm1::AxesGrid1Click);
  on(PlotValues1, &QAction::triggered, &TForm1::PlotValues1Click);
  on(TraceCurve1, &QAction::triggered, &TForm1::TraceCurve1Click);
  on(TraceAllCurves1, &QAction::triggered, &TForm1::TraceAllCurves1Click);
  on(Points1, &QAction::triggered, &TForm1::Points1Click);
  on(FindMarkers1, &QAction::triggered, &TForm1::FindMarkers1Click);
  on(DeletePoint1, &QAction::triggered, &TForm1::DeletePoint1Click);
  on(Image1, &TImage::Pressed, &TForm1::Image1Press);

  on(Action1, &QAction::triggered, &TForm1::Action1Execute);
  on(Action2, &QAction::triggered, &TForm1::Action2Execute);
  on(Undo1, &QAction::triggered, &TForm1::Undo1Click);
  on(Redo1, &QAction::triggered, &TForm1::Redo1Click);
  on(Open1, &QAction::triggered, &TForm1::Open1Click);
  on(PreviousPage1, &QAction::triggered, &TForm1::PreviousPage1Click);
  on(NextPage1, &QAction::triggered, &TForm1::NextPage1Click);
  on(Paste1, &QAction::triggered, &TForm1::Paste1Click);
  on(ZoomIn1, &QAction::triggered, &TForm1::ZoomIn1Click);
  on(ZoomOut1, &QAction::triggered, &TForm1::ZoomOut1Click);
  on(ActualSize1, &QAction::triggered, &TForm1::ActualSize1Click);
  on(FitPicture1, &QAction::triggered, &TForm1::FitPicture1Click);
  on(UserGuide1, &QAction::triggered, &TForm1::UserGuide1Click);
  on(KeyboardShortcuts1, &QAction::triggered, &TForm1::KeyboardShortcuts1Click);
  on(About1, &QAction::triggered, &TForm1::About1Click);
  // Closing runs its handler in the guard itself.
  connect(Quit1, &QAction::triggered, this, &QWidget::close);
  // A button and the menu item of the same command are greyed together.
  connect(Save1, &QAction::enabledChanged, Button2, &QWidget::setEnabled);
  connect(Line1, &QAction::enabledChanged, Button3, &QWidget::setEnabled);
  // The table and the current-line box keep their own Page Up and Down.
  pageUpKey_ = new QShortcut(QKeySequence(Qt::Key_PageUp), ScrollBox1);
  pageDownKey_ = new QShortcut(QKeySequence(Qt::Key_PageDown), ScrollBox1);
  for (QShortcut* key : {pageUpKey_, pageDownKey_}) {
    key->setContext(Qt::WidgetWithChildrenShortcut);
  }
  on(pageUpKey_, &QShortcut::activated, &TForm1::PreviousPage1Click);
  on(pageDownKey_, &QShortcut::activated, &TForm1::NextPage1Click);
  on(PopupMenu2, &QMenu::aboutToShow, &TForm1::FillRecentMenu);
  on(FileMenu1, &QMenu::aboutToShow, &TForm1::FillRecentMenu);

  connect(Image1, &TImage::MouseMoved, this,
          [this](int x, int y) { RunGuarded([&] { Image1MouseMove(x, y); }); });
  connect(Image1, &TImage::ContextMenuRequested, this,
          [this](QPoint globalPos) { PopupMenu2->popup(globalPos); });

  connect(Image1, &TImage::ZoomChanged, this,
          [this] { PictureNotes->Show(Qt::TopRightCorner, Image1->ZoomText()); });
  // The grid's labels stay clear of the notes over the picture.
  connect(PictureNotes, &CornerNotes::Changed, this,
          [this] { Image1->SetOverlayKeepClear(PictureNotes->ShownRects()); });
}

int TForm1::MenuBarHeight() const {
  return MenuBar1->sizeHint().height();
}

void TForm1::LayOut() {
  // The menu bar along the top, the table along the bottom at full width,
  // the command panel on the right between them, the picture's scrolling
  // area in the rest.
  const int w = width();
  const int h = height();
  const int top = MenuBarHeight();
  MenuBar1->setGeometry(0, 0, w, top);
  const int gridTop = std::max(top, h - kGridHeight);
  StringGrid1->setGeometry(0, gridTop, w, kGridHeight);
  Panel1->setGeometry(std::max(0, w - kPanelWidth), top, kPanelWidth, gridTop - top);
  const int scrollWidth = session_->PictureSideUp ? w - kPanelWidth : w;
  ScrollBox1->setGeometry(0, top, std::max(0, scrollWidth), gridTop - top);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A failure while closing keeps the window open, unless the user, asked
  // after the error box, chooses to leave without the table saved.
  if (ClosingAllowed()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// The question comes only when FormClose did not finish. While long work lets events through,
// RunGuarded returns false without running anything, both for FormClose and for the question, so
// the result is false and the window stays open without a box.
bool TForm1::ClosingAllowed() {
  return RunGuarded([this] { FormClose(); }) || LeaveWithoutSaving();
}

bool TForm1::LeaveWithoutSaving() {
  bool leave = false;
  RunGuarded([this, &leave] {
    leave =
        dialogs_.Ask(CloseWithoutSavingQuestion(session_->DataFileName, session_->UiLanguage()));
  });
  return leave;
}

bool TForm1::RunGuarded(const std::function<void()>& handler, std::string_view command) {
  // Input let through while long work shows its progress waits: no handler
  // starts inside another one's work.
  if (BusyProgress::LettingEventsThrough()) {
    return false;
  }
  // The outermost handler shows what long work below it reports.
  std::unique_ptr<BusyProgress> busy;
  std::optional<ProgressScope> reports;
  if (guardDepth_ == 0) {
    busy = std::make_unique<BusyProgress>(
        this, BusyProgress::Words{
                  [this](Work work) { return Q(WorkText(work, session_->UiLanguage()).c_str()); },
                  Q(CancelText(session_->UiLanguage()).c_str()), Q(kProgramCaption)});
    reports.emplace(busy.get());
  }
  ++guardDepth_;
  // One user action is one step of the history, also when it fails midway.
  session_->History.BeginAction(command);
  const bool done = Guard(
      dialogs_,
      [this, &handler] {
        // A refused axes change comes from the model as its fault; the error
        // box says it in words.
        try {
          try {
            handler();
          } catch (Exception&) {
            // Every cell is the table file's: a bad one is named by its line
            // and column in the table shown when it failed, which may be
            // another picture's by then.
            CellsOfTable(session_->DataFileName, [] { throw; });
          }
        } catch (const EAxesError& error) {
          throw Exception(AxesFaultMessage(error.Fault()));
        }
      },
      [this](const ErrorReason& reason) { return ReasonText(reason, session_->UiLanguage()); });
  JournalAction();
  if (--guardDepth_ == 0) {
    ShowUndoState();
  }
  return done;
}

GridCells& TForm1::Cells() {
  return session_->Cells;
}

TBitmap& TForm1::Picture() {
  return Image1->Picture();
}

int TForm1::CurrentLine() const {
  return session_->CurrentLine;
}

void TForm1::SetCurrentLine(int value) {
  const bool changed = SpinEdit1->SetValue(value);
  session_->CurrentLine = SpinEdit1->Value();
  if (changed) {
    SpinEdit1Change();
  }
}

void TForm1::Action2Execute() {
  ShowJapaneseCaptions();
}

void TForm1::ShowJapaneseCaptions() {
  ShowCaptions(Language::Japanese);
}

// Finds each control by its object name, at whatever depth, and tries one class after another
// because buttons, groups, items and submenus set their text differently. The name "cRearLine1",
// for example, matches no button, group or action and is found as a menu. Names without a control
// are passed over. UiLanguage, which the questions and progress words follow, is not changed here.
void TForm1::ShowCaptions(Language language) {
  for (const CaptionText& caption : TranslatedCaptions()) {
    const QString name = Q(caption.control);
    const QString text = Q(language == Language::Japanese ? caption.japanese : caption.english);
    if (auto* button = findChild<QPushButton*>(name)) {
      button->setText(text);
    } else if (auto* group = findChild<QGroupBox*>(name)) {
      group->setTitle(text);
    } else if (auto* action = findChild<QAction*>(name)) {
      action->setText(text);
    } else if (auto* menu = findChild<QMenu*>(name)) {
      menu->setTitle(text);
    }
  }
}

}  // namespace vantrel
