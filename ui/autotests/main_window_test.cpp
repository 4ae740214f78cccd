// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a whole: every control where the layout puts it, the
// menus and the menu bar over the same actions, Undo and Redo greyed and
// named, the Help menu, the wiring of buttons and actions, the focus rule of
// the current line, and the window without a picture.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"
#include "ui/texts.h"

namespace vantrel {
namespace {

// Picks the caption by the type of the control: buttons, with radio buttons among them, and labels
// have text(), group boxes title(), the line control Text(). Other widgets such as frames, the
// scroll box and the menu bar give "", which is what the layout table expects for them.
std::string Caption(const QWidget* widget) {
  QString text;
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    text = button->text();
  } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
    text = group->title();
  } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    text = label->text();
  } else if (const auto* spin = qobject_cast<const TSpinEdit*>(widget)) {
    text = spin->Text();
  }
  return text.toStdString();
}

// A menu as text: one entry per item, "-" for a separator, a submenu's items
// indented under its caption.
std::vector<std::string> Items(const QMenu& menu, const std::string& indent = "") {
  // Calls itself for submenus with two more blanks of indent. Hidden items are listed too, as the
  // page items of PopupMenu2 show.
  std::vector<std::string> items;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      items.push_back(indent + "-");
      continue;
    }
    // The mark reflects the item's own state. Items under a greyed submenu keep theirs, so "&Clear
    // Line (disabled)" can be followed by a plain "  &Before".
    items.push_back(indent + action->text().toStdString() +
                    (action->isEnabled() ? "" : " (disabled)"));
    // menu() is null for an ordinary item. A submenu with no entries adds just its title, as "Open
    // &recent" does in the lists below.
    if (const QMenu* sub = action->menu()) {
      for (const std::string& item : Items(*sub, indent + "  ")) {
        items.push_back(item);
      }
    }
  }
  return items;
}

// Stands in for the desktop's viewer of files.
class GuideViewer : public QObject {
  Q_OBJECT

 public:
  // The addresses in the order they arrived; the test expects exactly one.
  QList<QUrl> opened;

 public slots:
  // Has to be a slot of a Q_OBJECT class, since QDesktopServices calls it by its name "Open"
  // through the meta-object. That is also why the .moc file is included at the end.
  void Open(const QUrl& url) { opened.push_back(url); }
};

class MainWindowTest : public testing::FormTest {
 protected:
  // Clears the dialogs last, so that what start-up asked, such as the reference-lines question,
  // does not count in a test that looks at its own dialogs. A test that wants to see the start-up
  // messages calls Start() and Show() itself.
  void StartShown() {
    Start();
    Show();
    dialogs().Clear();
  }

  // Waits until the window is active and not merely exposed: a widget has the keyboard focus only
  // in the active window, and the tests on focus and shortcuts rely on that.
  void Show() {
    form().show();
    form().activateWindow();
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with the
    // failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  }

  // Types into the current-line control as the user does: it has the focus.
  void TypeLine(const char* text) {
    QLineEdit* edit = Find<TSpinEdit>("SpinEdit1")->Edit();
    // Goes to the inner line edit, because that is the widget that receives the keys and reports
    // the focus.
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    // The typed keys replace the old text. Without the selection, typing 2 into a control that
    // shows 1 would leave two digits.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Confirms that the control took the text as typed, 0 included, before the test builds on it.
    ASSERT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), text);
  }
};

// A table of the whole layout. Each rectangle is relative to the parent named beside it, so the
// parent is part of the check: the same numbers in another panel would be another place.
TEST_F(MainWindowTest, EveryControlHasItsPlaceSizeCaptionAndState) {
  WritePicture(150, 120);
  StartShown();
  TForm1& f = form();
  struct Control {
    const char* name;
    const QWidget* widget;
    const QWidget* parent;
    QRect geometry;
    const char* caption;
    bool enabled;
  };
  // Everything lies below the menu bar, the window grown by its height.
  const int bar = Find<QMenuBar>("MenuBar1")->height();
  // The height of the bar depends on style and font and is therefore measured. A bar of height 0
  // would make the offsets below meaningless.
  ASSERT_GT(bar, 0);
  // The numbers fit together: the scroll box, 630 wide, and Panel1, 97 wide, fill the 727 of the
  // window, and the 442 above the table and its own 145 give the 587 checked further down.
  // Changing one size means adjusting its neighbours. Button1, Button8 and Button9 are the ones
  // that start disabled.
  const std::vector<Control> controls = {
      {"MenuBar1", Find<QMenuBar>("MenuBar1"), &f, {0, 0, 727, bar}, "", true},
      {"ScrollBox1", Find<QScrollArea>("ScrollBox1"), &f, {0, bar, 630, 442}, "", true},
      {"Image1",
       Find<TImage>("Image1"),
       Find<QScrollArea>("ScrollBox1")->viewport(),
       {0, 0, 150, 120},
       "",
       true},
      {"StringGrid1", Find<TStringGrid>("StringGrid1"), &f, {0, bar + 442, 727, 145}, "", true},
      {"Panel1", Find<QFrame>("Panel1"), &f, {630, bar, 97, 442}, "", true},
      {"Button1",
       Find<QPushButton>("Button1"),
       Find<QFrame>("Panel1"),
       {14, 8, 67, 17},
       "Load",
       false},
      {"Button2",
       Find<QPushButton>("Button2"),
       Find<QFrame>("Panel1"),
       {14, 28, 67, 21},
       "Save",
       true},
      {"Panel7", Find<QLabel>("Panel7"), Find<QFrame>("Panel1"), {52, 54, 35, 17}, "", true},
      {"SpinEdit1",
       Find<TSpinEdit>("SpinEdit1"),
       Find<QFrame>("Panel1"),
       {4, 76, 45, 26},
       "1",
       true},
      {"Panel8", Find<QLabel>("Panel8"), Find<QFrame>("Panel1"), {52, 76, 35, 26}, "", true},
      {"Button3",
       Find<QPushButton>("Button3"),
       Find<QFrame>("Panel1"),
       {14, 108, 67, 21},
       "Line",
       true},
      {"RadioGroup1",
       Find<QGroupBox>("RadioGroup1"),
       Find<QFrame>("Panel1"),
       {8, 136, 81, 49},
       "Line always",
       true},
      {"Panel2", Find<QFrame>("Panel2"), Find<QFrame>("Panel1"), {8, 188, 81, 105}, "", true},
      {"Button5",
       Find<QPushButton>("Button5"),
       Find<QFrame>("Panel2"),
       {8, 4, 65, 17},
       "Begin(x,y)",
       true},
      {"Panel3", Find<QLabel>("Panel3"), Find<QFrame>("Panel2"), {8, 24, 29, 17}, "", true},
      {"Panel4", Find<QLabel>("Panel4"), Find<QFrame>("Panel2"), {40, 24, 33, 17}, "", true},
      {"Button6",
       Find<QPushButton>("Button6"),
       Find<QFrame>("Panel2"),
       {8, 44, 65, 17},
       "End(x,y)",
       true},
      {"Panel5", Find<QLabel>("Panel5"), Find<QFrame>("Panel2"), {8, 64, 29, 17}, "", true},
      {"Panel6", Find<QLabel>("Panel6"), Find<QFrame>("Panel2"), {40, 64, 33, 17}, "", true},
      {"Button4",
       Find<QPushButton>("Button4"),
       Find<QFrame>("Panel2"),
       {8, 84, 65, 17},
       "culc",
       true},
      {"GroupBox1",
       Find<QGroupBox>("GroupBox1"),
       Find<QFrame>("Panel1"),
       {8, 296, 81, 81},
       "Symmetry",
       true},
      {"Button7",
       Find<QPushButton>("Button7"),
       Find<QGroupBox>("GroupBox1"),
       {8, 16, 65, 17},
       "Safety",
       true},
      {"Button8",
       Find<QPushButton>("Button8"),
       Find<QGroupBox>("GroupBox1"),
       {8, 36, 65, 17},
       "Horizontal",
       false},
      {"Button9",
       Find<QPushButton>("Button9"),
       Find<QGroupBox>("GroupBox1"),
       {8, 56, 65, 17},
       "Vertical",
       false},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    // The lines after this one dereference the pointer.
    ASSERT_NE(c.widget, nullptr);
    EXPECT_EQ(c.widget->parentWidget(), c.parent);
    EXPECT_EQ(c.widget->geometry(), c.geometry);
    EXPECT_EQ(Caption(c.widget), c.caption);
    EXPECT_EQ(c.widget->isEnabled(), c.enabled);
    // Asks whether the control would show if the form did, so a control hidden by itself or by a
    // parent in between fails.
    EXPECT_TRUE(c.widget->isVisibleTo(&f));
  }

  EXPECT_EQ(f.windowTitle(), QStringLiteral("Vantrel"));
  // The layout height of 442 + 145 = 587 plus the menu bar.
  EXPECT_EQ(f.size(), QSize(727, 587 + bar));
  EXPECT_EQ(f.backgroundRole(), QPalette::Button);
  EXPECT_EQ(Caption(Find<QRadioButton>("RadioGroup1On")), "On ");
  EXPECT_EQ(Caption(Find<QRadioButton>("RadioGroup1Off")), "Off");
  // The radio button and the session's flag hold the same setting in two places and have to agree
  // from the start.
  EXPECT_TRUE(Find<QRadioButton>("RadioGroup1Off")->isChecked());
  EXPECT_FALSE(session().LineAlways);
  EXPECT_EQ(Find<TImage>("Image1")->cursor().shape(), Qt::CrossCursor);
  // One heading column and one column for each 10 pixels from 0 to 150, both ends included: 1 + 16
  // = 17.
  EXPECT_EQ(session().Cells.ColCount(), 17);
  EXPECT_EQ(session().Cells.RowCount(), 5);
  EXPECT_TRUE(dialogs().shown().empty());
}

// QFontInfo reports the font that was actually matched, where QFont would just repeat the request.
// The test therefore needs these font families on the machine.
TEST_F(MainWindowTest, FontsAreMappedToTheInstalledFaces) {
  WritePicture(20, 20);
  StartShown();
  const QFontInfo window(Find<QPushButton>("Button2")->font());
  EXPECT_EQ(window.family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(window.pixelSize(), 12);
  // The line control has a font of its own, set on the inner edit, and does not follow the
  // window's.
  const QFontInfo line(Find<TSpinEdit>("SpinEdit1")->Edit()->font());
  EXPECT_EQ(line.family(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(line.pixelSize(), 16);
}

// The scroll box is 630 by 442. A width of 900 is too much for it and so is a height of 700, while
// 150 and 120 fit, so the four cases switch each bar separately and then both together.
TEST_F(MainWindowTest, ScrollBarsAppearOnlyWhenThePictureIsLarger) {
  struct Case {
    int width, height;
    bool horizontal, vertical;
  };
  for (const Case& c : {Case{150, 120, false, false}, Case{900, 120, true, false},
                        Case{150, 700, false, true}, Case{900, 700, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " by " << c.height);
    // Each round writes a new picture and starts again, so the order of the cases should not
    // matter.
    WritePicture(c.width, c.height);
    StartShown();
    // Lets the scroll area handle its pending layout events, after which the visibility of its
    // bars is up to date.
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<TImage>("Image1")->size(), QSize(c.width, c.height));
    EXPECT_EQ(Find<QScrollArea>("ScrollBox1")->horizontalScrollBar()->isVisible(), c.horizontal);
    EXPECT_EQ(Find<QScrollArea>("ScrollBox1")->verticalScrollBar()->isVisible(), c.vertical);
  }
}

// Each popup menu is checked twice: by captions and states, then by the identity of its actions.
// Captions alone would not notice a different action with the same text.
TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
  WritePicture(20, 20);
  StartShown();
  EXPECT_EQ(Items(*Find<QMenu>("PopupMenu1")), (std::vector<std::string>{
                                                   "&Begin",
                                                   "&End",
                                                   "e&Nd-Culc-Begin",
                                                   "-",
                                                   "&Clear",
                                                   "&Input direct",
                                                   "&Up (same as)",
                                                   "&Down (same as)",
                                                   "&Left (same as)",
                                                   "&Right (same as)",
                                               }));
  // Compares pointers. Separators are named actions here as well, N1 in this menu and N2 to N4 in
  // the other, so their places are fixed too.
  EXPECT_EQ(Find<QMenu>("PopupMenu1")->actions(),
            (QList<QAction*>{Find<QAction>("Begin1"), Find<QAction>("End1"),
                             Find<QAction>("EndCulcBegin1"), Find<QAction>("N1"),
                             Find<QAction>("Clear1"), Find<QAction>("Inputdirect1"),
                             Find<QAction>("Upsameas1"), Find<QAction>("Downsameas1"),
                             Find<QAction>("Leftsameas1"), Find<QAction>("Rightsameas1")}));

  EXPECT_EQ(Items(*Find<QMenu>("PopupMenu2")), (std::vector<std::string>{
                                                   "clear &Data",
                                                   "&Clear Line",
                                                   "  &Before",
                                                   "  &After",
                                                   "&Save",
                                                   "&Line",
                                                   "&Previous Line",
                                                   "&Next Line",
                                                   "-",
                                                   "&X axis value...",
                                                   "&Y axis value...",
                                                   "Ax&es...",
                                                   "&Find axes",
                                                   "Use axes of anot&her picture...",
                                                   "Export &values...",
                                                   "Axes &grid",
                                                   "Pl&ot values...",
                                                   "-",
                                                   "&Trace curve",
                                                   "Trace all curves (&W)",
                                                   "Points (&K)",
                                                   "Find similar &markers",
                                                   "-",
                                                   "Open p&icture...",
                                                   "Open &recent",
                                                   "Previo&us page (disabled)",
                                                   "Next p&age (disabled)",
                                               }));
  // A submenu appears in its parent as its menuAction(), which is what has to be compared, not the
  // QMenu.
  EXPECT_EQ(Find<QMenu>("PopupMenu2")->actions(),
            (QList<QAction*>{Find<QAction>("CrearData1"),
                             Find<QMenu>("cRearLine1")->menuAction(),
                             Find<QAction>("Save1"),
                             Find<QAction>("Line1"),
                             Find<QAction>("PreviousLine1"),
                             Find<QAction>("NextLine1"),
                             Find<QAction>("N2"),
                             Find<QAction>("XAxisValue1"),
                             Find<QAction>("YAxisValue1"),
                             Find<QAction>("Axes1"),
                             Find<QAction>("FindAxes1"),
                             Find<QAction>("AxesFrom1"),
                             Find<QAction>("ExportValues1"),
                             Find<QAction>("AxesGrid1"),
                             Find<QAction>("PlotValues1"),
                             Find<QAction>("N3"),
                             Find<QAction>("TraceCurve1"),
                             Find<QAction>("TraceAllCurves1"),
                             Find<QAction>("Points1"),
                             Find<QAction>("FindMarkers1"),
                             Find<QAction>("N4"),
                             Find<QAction>("Open1"),
                             Find<QMenu>("OpenRecent1")->menuAction(),
                             Find<QAction>("PreviousPage1"),
                             Find<QAction>("NextPage1")}));
  // The page items are for a PDF only.
  EXPECT_FALSE(Find<QAction>("PreviousPage1")->isVisible());
  // Hidden items remain in actions(), which is why both page items are still in the lists above.
  EXPECT_FALSE(Find<QAction>("NextPage1")->isVisible());
  EXPECT_EQ(Find<QMenu>("cRearLine1")->actions(),
            (QList<QAction*>{Find<QAction>("Before1"), Find<QAction>("After1")}));
}

// Checks the contents first, then opens menus by keyboard and looks at the effect of one command
// each from the line, file and view menus.
TEST_F(MainWindowTest, TheMenuBarOffersTheCommandsByTheSameActionsAsThePopupMenus) {
  WritePicture(20, 20);
  StartShown();
  TForm1& f = form();
  std::vector<std::string> titles;
  for (const QAction* menu : Find<QMenuBar>("MenuBar1")->actions()) {
    titles.push_back(menu->text().toStdString());
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"&File", "&Edit", "&View", "&Line", "&Axes", "&Help"}));
  // The very actions of the popup menus and window keys, so that a key,
  // caption or greyed state is the same wherever the command is offered.
  EXPECT_EQ(Find<QMenu>("FileMenu1")->actions().size(), 9);
  // mid(start, count) picks the stretches to compare by identity, so the positions have to be
  // adjusted when an item is inserted.
  EXPECT_EQ(Find<QMenu>("FileMenu1")->actions().mid(0, 4),
            (QList<QAction*>{Find<QAction>("Open1"), Find<QMenu>("OpenRecent1")->menuAction(),
                             Find<QAction>("PreviousPage1"), Find<QAction>("NextPage1")}));
  // Starts at index 5 because the four items above end at 3 and index 4 is passed over.
  EXPECT_EQ(Find<QMenu>("FileMenu1")->actions().mid(5, 2),
            (QList<QAction*>{Find<QAction>("Save1"), Find<QAction>("ExportValues1")}));
  EXPECT_EQ(Find<QMenu>("FileMenu1")->actions().back(), Find<QAction>("Quit1"));
  EXPECT_EQ(Find<QMenu>("EditMenu1")->actions().mid(0, 2),
            (QList<QAction*>{Find<QAction>("Undo1"), Find<QAction>("Redo1")}));
  EXPECT_EQ(Find<QMenu>("EditMenu1")->actions().back(), Find<QAction>("DeletePoint1"));
  // Captions for the whole menu, then identity for the last two, which PopupMenu2 offers as well.
  EXPECT_EQ(Items(*Find<QMenu>("ViewMenu1")),
            (std::vector<std::string>{"Zoom &in", "Zoom o&ut", "&100%", "&Fit picture", "-",
                                      "Axes &grid", "Pl&ot values..."}));
  EXPECT_EQ(Find<QMenu>("ViewMenu1")->actions().mid(5),
            (QList<QAction*>{Find<QAction>("AxesGrid1"), Find<QAction>("PlotValues1")}));
  EXPECT_EQ(Find<QMenu>("LineMenu1")->actions().mid(0, 2),
            (QList<QAction*>{Find<QAction>("NextLine1"), Find<QAction>("PreviousLine1")}));
  // Index 2 and, further down, index 6 are the separators of this menu, so the stretches begin at
  // 3 and 7. The submenu is the same one that PopupMenu2 shows.
  EXPECT_EQ(Find<QMenu>("LineMenu1")->actions().mid(3, 3),
            (QList<QAction*>{Find<QAction>("TraceCurve1"), Find<QAction>("TraceAllCurves1"),
                             Find<QMenu>("cRearLine1")->menuAction()}));
  EXPECT_EQ(Find<QMenu>("LineMenu1")->actions().mid(7),
            (QList<QAction*>{Find<QAction>("Points1"), Find<QAction>("FindMarkers1")}));
  const QList<QAction*> axes = Find<QMenu>("AxesMenu1")->actions();
  EXPECT_EQ(axes.size(), 6);
  EXPECT_EQ(axes.mid(0, 3),
            (QList<QAction*>{Find<QAction>("XAxisValue1"), Find<QAction>("YAxisValue1"),
                             Find<QAction>("Axes1")}));
  EXPECT_TRUE(axes[3]->isSeparator());
  EXPECT_EQ(axes.mid(4), (QList<QAction*>{Find<QAction>("FindAxes1"), Find<QAction>("AxesFrom1")}));
  EXPECT_EQ(
      Items(*Find<QMenu>("HelpMenu1")),
      (std::vector<std::string>{"&User guide", "&Keyboard shortcuts", "-", "&About Vantrel"}));
  EXPECT_EQ(Find<QAction>("Save1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(Find<QAction>("Quit1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Two keys for one command, in this order. On many keyboards + needs Shift while = on the same
  // key does not, so Ctrl and that key zooms in either way.
  EXPECT_EQ(Find<QAction>("ZoomIn1")->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                 QKeySequence(Qt::CTRL | Qt::Key_Equal)}));

  // As a user does: Alt and the menu's key, then the item's.
  auto fromTheBar = [&](Qt::Key menu, Qt::Key item) {
    // The & in the menu's title makes Alt and that letter open it. The item's letter then goes to
    // the popup and not to the form, because the open popup is what takes the keys.
    QTest::keyClick(&f, menu, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    // An ASSERT can stand here because the lambda returns nothing; it ends the lambda and not the
    // test.
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, item);
  };
  // L opens the line menu and N is the key of "&Next Line", so the current line goes from 1 to 2.
  fromTheBar(Qt::Key_L, Qt::Key_N);
  EXPECT_EQ(f.CurrentSession().CurrentLine, 2);
  fromTheBar(Qt::Key_F, Qt::Key_S);
  // The first nine characters are the start of the heading row: an empty corner cell, then 0, 10
  // and 20, each followed by a comma.
  EXPECT_EQ(ReadText("image.csv").substr(0, 9), ",0,10,20,");
  fromTheBar(Qt::Key_V, Qt::Key_I);
  // One step up from 100%, which shows that the item reached the picture.
  EXPECT_EQ(Find<TImage>("Image1")->ZoomText().toStdString(), "150%");
  EXPECT_TRUE(dialogs().Errors().empty());

  // A button and its menu item are greyed together.
  Find<QAction>("Save1")->setEnabled(false);
  // Just the action was disabled; the button has to follow it. It is enabled again below to see
  // that the link works both ways.
  EXPECT_FALSE(Find<QPushButton>("Button2")->isEnabled());
  Find<QAction>("Save1")->setEnabled(true);
  EXPECT_TRUE(Find<QPushButton>("Button2")->isEnabled());
}

// Makes three steps, two clicks and a trace, and reads the two captions after each move through
// them.
TEST_F(MainWindowTest, UndoAndRedoAreGreyedWithNothingToTakeAndNameTheStep) {
  // A black stroke along row 10 to trace.
  testing::WriteBmp(dir() / "image.bmp", testing::MakeBmp24(60, 40, [](int, int y) {
                      // Row 10 counts from the top, while heights count from the bottom: 40 - 10 =
                      // 30, the value expected in the cells the trace fills.
                      return y == 10 ? 0x000000u : 0xFFFFFFu;
                    }));
  StartShown();
  TForm1& f = form();
  // Both captions at once, each with its enabled state, so that a single comparison shows the
  // whole of what the user sees.
  auto state = [&] {
    return std::vector<std::string>{Find<QAction>("Undo1")->text().toStdString() +
                                        (Find<QAction>("Undo1")->isEnabled() ? "" : " (disabled)"),
                                    Find<QAction>("Redo1")->text().toStdString() +
                                        (Find<QAction>("Redo1")->isEnabled() ? "" : " (disabled)")};
  };
  using State = std::vector<std::string>;
  EXPECT_EQ(state(), (State{"&Undo (disabled)", "&Redo (disabled)"}));
  // Away from the stroke, just to have a first step to take back.
  ClickPicture(20, 30);
  EXPECT_EQ(state(), (State{"&Undo Click", "&Redo (disabled)"}));
  // On the stroke this time. It leaves column 4, the one for x 30, empty, so the 30 found there
  // after the trace can come only from the trace.
  ClickPicture(15, 10);
  Find<QAction>("TraceCurve1")->trigger();
  ASSERT_EQ(CellText(4, 1), "30");
  EXPECT_EQ(state(), (State{"&Undo Trace curve", "&Redo (disabled)"}));
  // The trace goes back as one step, however many cells it filled, and the click before it becomes
  // the next to undo.
  QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(CellText(4, 1), "");
  EXPECT_EQ(state(), (State{"&Undo Click", "&Redo Trace curve"}));
  // Two calls, because the two clicks are separate steps.
  Find<QAction>("Undo1")->trigger();
  Find<QAction>("Undo1")->trigger();
  EXPECT_EQ(state(), (State{"&Undo (disabled)", "&Redo Click"}));
  // Redoes the two clicks and stops before the trace, which therefore has to be named as the next
  // step to redo.
  Find<QAction>("Redo1")->trigger();
  Find<QAction>("Redo1")->trigger();
  EXPECT_EQ(state(), (State{"&Undo Click", "&Redo Trace curve"}));
  // The step's name in the interface's language.
  EXPECT_EQ(UndoCaption("TraceCurve1", Language::Japanese), "元に戻す: 曲線を追跡(&U)");
  // The step's name comes from the menu caption with its trimmings removed: "Ax&es..." loses the &
  // and the dots and becomes Axes. In the Japanese caption above, the item's own "(&T)" goes, and
  // the one key left is Undo's.
  EXPECT_EQ(RedoCaption("Axes1", Language::English), "&Redo Axes");
}

TEST_F(MainWindowTest, TheHelpMenuOpensTheGuideListsTheKeysAndTellsTheVersion) {
  WritePicture(20, 20);
  StartShown();
  TForm1& f = form();
  // The guide goes to the desktop's viewer, caught here.
  GuideViewer viewer;
  // Takes over addresses of the file scheme for the whole application. Without it F1 would hand
  // the guide to the viewer of the machine that runs the test.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "Open");
  QTest::keyClick(&f, Qt::Key_F1);
  // Removed before the first ASSERT. The handler is global and points to a local object, so a test
  // that ended early would leave it pointing to a viewer that is gone.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  // The next line reads element 0.
  ASSERT_EQ(viewer.opened.size(), 1);
  const QString guide = viewer.opened[0].toLocalFile();
  EXPECT_TRUE(guide.endsWith(QStringLiteral("/user-guide.html"))) << guide.toStdString();
  // Reading the file proves that the address leads to a guide that is there, which the name alone
  // would not.
  EXPECT_NE(testing::ReadFile(guide.toStdString()).find("<h2>Tracing a chart</h2>"),
            std::string::npos);
  EXPECT_TRUE(dialogs().Messages().empty());

  Find<QAction>("KeyboardShortcuts1")->trigger();
  ASSERT_EQ(dialogs().Messages().size(), 1u);
  const std::string keys = dialogs().Messages()[0];
  // The line break in front ties each key to the start of a line and the tab to the end of its
  // column, so "Ctrl+O" cannot be found inside another entry. A command with two keys has both on
  // one line, joined by a comma.
  for (const char* line : {"\nCtrl+O\tOpen picture", "\nCtrl+Z\tUndo", "\nCtrl+G\tAxes grid",
                           "\nCtrl++, Ctrl+=\tZoom in", "\nF1\tUser guide", "\nCtrl+V\t"}) {
    EXPECT_NE(keys.find(line), std::string::npos) << line << " in\n" << keys;
  }

  // Drops the list of keys, so that the single message counted below is the one from About1.
  dialogs().Clear();
  Find<QAction>("About1")->trigger();
  ASSERT_EQ(dialogs().Messages().size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a test for a prefix.
  // VANTREL_VERSION has to be a string literal, since it is joined to its neighbours by the
  // compiler.
  EXPECT_EQ(dialogs().Messages()[0].rfind("Vantrel " VANTREL_VERSION "\n", 0), 0u);
  EXPECT_NE(dialogs().Messages()[0].find("GPL-3.0-or-later"), std::string::npos);
}

// The steps build on each other. Action1 comes before the first save, because the save creates
// image.csv and the question is asked only without it.
TEST_F(MainWindowTest, ButtonsAndActionsReachTheirHandlers) {
  WritePicture(60, 40);
  StartShown();

  Find<QAction>("Action1")->trigger();  // offered while there is no table file yet
  ASSERT_EQ(dialogs().shown().size(), 1u);
  EXPECT_EQ(dialogs().shown()[0].kind, ScriptedDialogs::Shown::Input);

  QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
  EXPECT_TRUE(FileExists("image.csv"));

  // A ring from a click stays until a redraw.
  QTest::mouseClick(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  // The guide at x 20 is red. The click's mark covers it with white in the middle and puts its own
  // red one pixel to the right.
  EXPECT_EQ(PixelAt(20, 10), 0xFFFFFFu);  // inside the ring, over the guide
  EXPECT_EQ(PixelAt(21, 10), 0xFF0000u);
  QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);
  // After the redraw the two colours have changed places: the guide shows again and the mark is
  // gone.
  EXPECT_EQ(PixelAt(20, 10), 0xFF0000u);
  EXPECT_EQ(PixelAt(21, 10), 0xFFFFFFu);

  // Begin, End and culc fill the cells between the marks.
  table().SetCell(1, 2, "10");
  table().SetCell(5, 2, "50");
  // Begin and End each take the cell selected at that moment, so the selection has to be made
  // before each button.
  SelectCell(1, 2);
  QTest::mouseClick(Find<QPushButton>("Button5"), Qt::LeftButton);
  SelectCell(5, 2);
  QTest::mouseClick(Find<QPushButton>("Button6"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("Button4"), Qt::LeftButton);
  // The mark set in column 1 reads 0, not the column's index, while Panel6 shows the line as it
  // is.
  EXPECT_EQ(Find<QLabel>("Panel3")->text().toStdString(), "0");
  EXPECT_EQ(Find<QLabel>("Panel6")->text().toStdString(), "2");
  // From 10 in column 1 to 50 in column 5 there are four steps of 10, so column 3 gets 10 + 2 * 10
  // = 30.
  EXPECT_EQ(CellText(3, 2), "30");

  QTest::mouseClick(Find<QPushButton>("Button7"), Qt::LeftButton);
  EXPECT_TRUE(Find<QPushButton>("Button8")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("Button9")->isEnabled());

  // Switches the captions of the running window to Japanese, without a marker file. It comes after
  // the checks that do not depend on the language.
  Find<QAction>("Action2")->trigger();
  EXPECT_EQ(Caption(Find<QPushButton>("Button2")), "保存");
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{});
}

// Typing '0' makes the header row the current line until the focus leaves
// the control; a button or the table view takes the focus before it acts, so
// the command already sees line 1.
TEST_F(MainWindowTest, LeavingTheLineControlClampsBeforeTheCommandRuns) {
  WritePicture(60, 40);
  StartShown();
  TForm1& f = form();
  // A value no line has, so a slot that never ran is not mistaken for one that saw a line.
  int lineSeen = -1;

  TypeLine("0");
  ASSERT_EQ(f.CurrentSession().CurrentLine, 0);
  // The slot reads the line while the signal is being handled. Looking after the click would not
  // tell whether the line was set right before the command or after it.
  QObject::connect(Find<QPushButton>("Button3"), &QPushButton::clicked,
                   [&] { lineSeen = f.CurrentSession().CurrentLine; });
  // With QTEST_QPA_MOUSE_HANDLING defined, the click goes through the window, and Qt moves the
  // focus as for a real mouse. The focus changes on the press and clicked comes on the release,
  // which gives the line control time to put 0 back to 1.
  QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(lineSeen, 1);
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), "1");
  EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>("Button3"));

  TypeLine("0");
  // Set back, otherwise the 1 left from the button would satisfy the check for the table.
  lineSeen = -1;
  QObject::connect(Find<TStringGrid>("StringGrid1"), &TStringGrid::SelectCell,
                   [&](int, int) { lineSeen = f.CurrentSession().CurrentLine; });
  // Sent to the viewport, because that is the part of a scrolling view that receives the mouse.
  QTest::mouseClick(Find<TStringGrid>("StringGrid1")->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(2, 3));
  EXPECT_EQ(lineSeen, 1);
  EXPECT_EQ(f.CurrentSession().SelCol, 2);
  EXPECT_EQ(f.CurrentSession().SelRow, 3);
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), "1");
  EXPECT_TRUE(dialogs().Errors().empty());
}

TEST_F(MainWindowTest, PictureClickLeavesTheFocusInTheLineControl) {
  WritePicture(60, 40);
  StartShown();
  TypeLine("2");
  QTest::mouseClick(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, QPoint(31, 15));
  EXPECT_EQ(QApplication::focusWidget(), Find<TSpinEdit>("SpinEdit1")->Edit());
  EXPECT_EQ(CellText(4, 2), "25");

  // Still in the control: a typed '0' stays as it is.
  TypeLine("0");
  // The counterpart of the test above: no focus is lost, so nothing puts the 0 right.
  QTest::mouseClick(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(QApplication::focusWidget(), Find<TSpinEdit>("SpinEdit1")->Edit());
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), "0");
}

TEST_F(MainWindowTest, WithoutAPictureThePictureSideIsOffAndTheTableStays) {
  // Started without StartShown(), which would clear the message before it could be read.
  Start();
  EXPECT_EQ(dialogs().Messages(),
            std::vector<std::string>{"No Bitmap file !! This Program cannot run."});
  Show();
  dialogs().Clear();
  TForm1& f = form();
  EXPECT_FALSE(Find<TImage>("Image1")->isEnabled());
  EXPECT_FALSE(Find<QFrame>("Panel1")->isVisibleTo(&f));
  EXPECT_TRUE(Find<QFrame>("Panel2")->isHidden());
  // With Panel1 hidden the scroll box takes its 97 pixels as well: 630 + 97 = 727.
  EXPECT_EQ(Find<QScrollArea>("ScrollBox1")->geometry(),
            QRect(0, Find<QMenuBar>("MenuBar1")->height(), 727, 442));
  EXPECT_TRUE(Find<TStringGrid>("StringGrid1")->isVisibleTo(&f));
  // There is no picture to take a width from, so the table keeps a small size of its own and
  // remains usable.
  EXPECT_EQ(session().Cells.ColCount(), 5);
  EXPECT_EQ(session().Cells.RowCount(), 5);

  // Give the surface an area, so only its disabled state keeps events out.
  Find<TImage>("Image1")->Picture().SetSize(40, 30);
  // Changing the picture does not resize the widget by itself here; this call follows SetSize so
  // that the surface really has the area that is clicked below.
  Find<TImage>("Image1")->PictureResized();
  QCoreApplication::processEvents();
  EXPECT_NE(Find<TImage>("Image1")->cursor().shape(), Qt::CrossCursor);
  // Move, left click and right click use different points, so that if one of them got through, the
  // pointer position checked below would tell which.
  QTest::mouseMove(Find<TImage>("Image1"), QPoint(14, 5));
  QTest::mouseClick(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, QPoint(15, 6));
  QTest::mouseClick(Find<TImage>("Image1"), Qt::RightButton, Qt::NoModifier, QPoint(16, 7));
  EXPECT_FALSE(Find<QMenu>("PopupMenu2")->isVisible());
  // The menu bar greys what needs a picture, and keeps opening one.
  EXPECT_EQ(
      Items(*Find<QMenu>("LineMenu1")),
      (std::vector<std::string>{"&Next Line (disabled)", "&Previous Line (disabled)", "-",
                                "&Trace curve (disabled)", "Trace all curves (&W) (disabled)",
                                "&Clear Line (disabled)", "  &Before", "  &After", "-",
                                "Points (&K) (disabled)", "Find similar &markers (disabled)"}));
  // The items above that are greyed are the ones that need a picture. Before and After carry no
  // mark, but their submenu is greyed and does not open.
  EXPECT_FALSE(Find<QAction>("ZoomIn1")->isEnabled());
  EXPECT_FALSE(Find<QAction>("Save1")->isEnabled());
  EXPECT_TRUE(Find<QAction>("Open1")->isEnabled());
  EXPECT_TRUE(Find<QAction>("Quit1")->isEnabled());
  // Still the starting values, so neither the move nor the clicks reached the session.
  EXPECT_EQ(f.CurrentSession().PointerX, 0);
  EXPECT_EQ(f.CurrentSession().PointerY, 0);
  EXPECT_EQ(Find<QLabel>("Panel7")->text().toStdString(), "");
  EXPECT_EQ(CellText(3, 1), "");

  // The table's menu still opens; its redrawing commands fail on the
  // missing picture.
  QTest::mouseClick(Find<TStringGrid>("StringGrid1")->viewport(), Qt::RightButton, Qt::NoModifier,
                    CellPoint(2, 2));
  EXPECT_TRUE(Find<QMenu>("PopupMenu1")->isVisible());
  // Closed first, as an open popup would hold on to mouse and keyboard; the command is then
  // triggered directly.
  Find<QMenu>("PopupMenu1")->close();
  Find<QAction>("Clear1")->trigger();
  // Exactly one error, which names the picture file. It is kept apart from Messages(), where the
  // start-up message without a picture went.
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"ファイル image.bmp は開けません."});
}

}  // namespace
}  // namespace vantrel

#include "main_window_test.moc"
