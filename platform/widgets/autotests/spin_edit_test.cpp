// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/spin_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimerEvent>
#include <QToolButton>
#include <QtTest/QTest>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Counts Changed and beeps, and records the text shown at each Changed (the
// reaction reads the control, so the new text must be in place by then).
class SpinEditTest : public ::testing::Test {
 protected:
  // The watch is set in the constructor, before any SetUp, so every test counts from the control's
  // first state, which shows "1".
  SpinEditTest() { Watch(spin); }

  // The lambdas hold the fixture and the control by reference, so the control must not report once
  // either is gone. The text is read inside the handler, which shows what a listener would see at
  // that moment.
  void Watch(TSpinEdit& control) {
    control.SetBeep([this] { ++beeps; });
    QObject::connect(&control, &TSpinEdit::Changed,
                     [this, &control] { changes.push_back(control.Text().toStdString()); });
  }

  // Shows `text` as if typed, then forgets what that reported.
  void StartWith(const QString& text) {
    // Set directly on the line edit, past the key filter, so a test can start from texts the
    // keyboard refuses, such as "$1F".
    spin.Edit()->setText(text);
    changes.clear();
    beeps = 0;
  }

  void Type(const QString& keys) { QTest::keyClicks(spin.Edit(), keys); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(spin.Edit(), key, modifiers);
  }

  // Delivers a timeout by hand, so the repeat tests need no real waiting. QTimer acts only on a
  // tick that carries its own id, so the timer has to be running when this is called.
  static void FireRepeat(TSpinEdit& control) {
    QTimerEvent tick(control.RepeatTimer().timerId());
    QCoreApplication::sendEvent(&control.RepeatTimer(), &tick);
  }

  TSpinEdit spin;
  std::vector<std::string> changes;
  int beeps = 0;
};

using Texts = std::vector<std::string>;

TEST_F(SpinEditTest, StartsShowingOne) {
  EXPECT_EQ(spin.Text(), "1");
  EXPECT_EQ(spin.Value(), 1);
}

TEST_F(SpinEditTest, TypingReportsEachNewTextOnceAndStopsAtThreeCharacters) {
  Press(Qt::Key_A, Qt::ControlModifier);  // select all, so '9' replaces the 1
  Type("9");
  Type("9");
  EXPECT_EQ(changes, (Texts{"9", "99"}));
  // The first 9 makes "999" and is reported. The second would be a fourth character and is dropped
  // without a report or a beep: a full field is not a wrong key.
  Type("99");
  EXPECT_EQ(spin.Text(), "999");
  EXPECT_EQ(changes, (Texts{"9", "99", "999"}));
  EXPECT_EQ(spin.Value(), 999);
  EXPECT_EQ(beeps, 0);
}

TEST_F(SpinEditTest, RetypingTheSameTextIsNoChange) {
  Press(Qt::Key_A, Qt::ControlModifier);
  // The selected 1 is replaced by another 1. The edit takes place, but the text before and after
  // is equal, so nothing is reported.
  Type("1");
  EXPECT_EQ(spin.Text(), "1");
  EXPECT_TRUE(changes.empty());
}

// One key press on a control showing "1". The language decides which decimal separator is let in,
// and `text` is the character the key event carries.
struct KeyCase {
  const char* name;
  QLocale::Language language;
  Qt::Key key;
  const char* text;
  bool accepted;
};

class SpinEditKeyTest : public SpinEditTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  // The control is built with the fixture, before this runs. The German cases can therefore pass
  // only if the separator is looked up when the key arrives, not when the control is made.
  void SetUp() override {
    previous_ = QLocale();
    QLocale::setDefault(QLocale(GetParam().language));
  }
  // The default locale belongs to the whole process, so leaving it changed would leak into later
  // tests.
  void TearDown() override { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

TEST_P(SpinEditKeyTest, AcceptsOnlyNumberCharactersAndBeepsOtherwise) {
  const KeyCase& c = GetParam();
  QTest::sendKeyEvent(QTest::Click, spin.Edit(), c.key, QString::fromUtf8(c.text), Qt::NoModifier);
  if (c.accepted) {
    // The caret stands after the 1, so the key is appended: 7 gives "17" and + gives "1+". The
    // filter judges the single character, not whether the result is a number.
    EXPECT_EQ(spin.Text().toStdString(), std::string("1") + c.text);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(beeps, 0);
  } else {
    EXPECT_EQ(spin.Text(), "1");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(beeps, 1);
  }
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpinEditKeyTest,
    ::testing::Values(KeyCase{"Digit", QLocale::English, Qt::Key_7, "7", true},
                      KeyCase{"Plus", QLocale::English, Qt::Key_Plus, "+", true},
                      KeyCase{"Minus", QLocale::English, Qt::Key_Minus, "-", true},
                      KeyCase{"PointInEnglish", QLocale::English, Qt::Key_Period, ".", true},
                      KeyCase{"CommaInEnglish", QLocale::English, Qt::Key_Comma, ",", false},
                      KeyCase{"CommaInGerman", QLocale::German, Qt::Key_Comma, ",", true},
                      KeyCase{"PointInGerman", QLocale::German, Qt::Key_Period, ".", false},
                      KeyCase{"Return", QLocale::English, Qt::Key_Return, "\r", false},
                      KeyCase{"KeypadEnter", QLocale::English, Qt::Key_Enter, "\r", false},
                      KeyCase{"Letter", QLocale::English, Qt::Key_A, "a", false},
                      KeyCase{"Space", QLocale::English, Qt::Key_Space, " ", false},
                      KeyCase{"HexPrefix", QLocale::English, Qt::Key_Dollar, "$", false},
                      KeyCase{"NonAsciiDigit", QLocale::English, Qt::Key_unknown, "\xd9\xa3",
                              false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(SpinEditTest, EditingKeysWorkAndReportTheirChanges) {
  Press(Qt::Key_Backspace);
  EXPECT_EQ(spin.Text(), "");
  EXPECT_EQ(spin.Value(), 1);  // an empty field reads as 1
  Type("25");
  Press(Qt::Key_Home);
  Type("-");
  // From "-25" the caret goes to the end and one step left, between 2 and 5, so Delete removes the
  // 5 and leaves "-2". Moving the caret reports nothing.
  Press(Qt::Key_End);
  Press(Qt::Key_Left);
  Press(Qt::Key_Delete);
  Press(Qt::Key_Escape);  // does nothing, and is no reason to beep
  EXPECT_EQ(changes, (Texts{"", "2", "25", "-25", "-2"}));
  EXPECT_EQ(spin.Value(), -2);
  EXPECT_EQ(beeps, 0);
}

TEST_F(SpinEditTest, PastingReportsOnceAndRefusesMoreThanThreeCharacters) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText("42");
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(spin.Text(), "42");
  EXPECT_EQ(changes, (Texts{"42"}));

  // Four characters are refused as a whole, not cut to "123", so the selected "42" stays and no
  // second change is reported.
  clipboard->setText("1234");
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(spin.Text(), "42");
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(beeps, 0);
}

// Values below the range, such as 0 and -5, come back as they are; clamping happens elsewhere.
// "$1F" is read as hexadecimal, 1 * 16 + 15 = 31. A leading blank is skipped, but a trailing one
// makes the text no number, which reads as 1.
TEST_F(SpinEditTest, ValueReadsTheShownNumberUnclampedAndNonNumbersAsOne) {
  const std::vector<std::pair<QString, int>> cases = {
      {"", 1},   {"-", 1},   {"+", 1},  {"1.5", 1},  {"0", 0},     {"-5", -5},
      {"+7", 7}, {"007", 7}, {" 9", 9}, {"$1F", 31}, {"999", 999}, {"9 ", 1},
  };
  for (const auto& [text, value] : cases) {
    StartWith(text);
    EXPECT_EQ(spin.Value(), value) << text.toStdString();
  }
}

TEST_F(SpinEditTest, SetValueClampsShowsAndNeverReports) {
  struct Case {
    int value;
    const char* shown;
    bool changed;
  };
  // The order matters, as each case starts from the text the one before left. 0 is clamped to 1
  // and replaces the 5, so it counts as changed; -7 is clamped to 1 as well, but "1" is already
  // shown.
  const Case cases[] = {
      {1, "1", false},        {5, "5", true},
      {0, "1", true},         {-7, "1", false},
      {5000, "1000", true},   {1000, "1000", false},
      {INT32_MIN, "1", true}, {INT32_MAX, "1000", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spin.SetValue(c.value), c.changed) << c.value;
    EXPECT_EQ(spin.Text(), c.shown) << c.value;
  }
  EXPECT_TRUE(changes.empty());
}

TEST_F(SpinEditTest, SetValueReplacesAnyShownTextOfAnotherValue) {
  // "01" already reads as 1, yet SetValue(1) returns true and rewrites it: the shown text is
  // compared, not the value. The same holds for "-", which also reads as 1.
  StartWith("01");
  EXPECT_TRUE(spin.SetValue(1));
  EXPECT_EQ(spin.Text(), "1");
  StartWith("-");
  EXPECT_TRUE(spin.SetValue(1));
  EXPECT_TRUE(changes.empty());
}

TEST_F(SpinEditTest, ThousandShownByTheProgramCanOnlyBeShortened) {
  // SetValue may show four characters although typing stops at three. The 5 is refused at "1000",
  // and again at "100" after the Backspace, since that is full too.
  spin.SetValue(1000);
  Type("5");
  EXPECT_EQ(spin.Text(), "1000");
  Press(Qt::Key_Backspace);
  EXPECT_EQ(spin.Text(), "100");
  Type("5");
  EXPECT_EQ(spin.Text(), "100");
  EXPECT_EQ(changes, (Texts{"100"}));
}

TEST_F(SpinEditTest, ArrowKeysStepFromTheReadValueAndClamp) {
  struct Case {
    const char* start;
    Qt::Key key;
    const char* shown;  // nullptr: unchanged and nothing reported
  };
  // A step adds or subtracts one from the read value, then clamps to 1..1000. "-5" up gives -4,
  // clamped to 1; "-" down reads 1, gives 0 and is clamped to 1. That last one is reported because
  // the text differs, while "1" down leaves the same text.
  const Case cases[] = {
      {"1", Qt::Key_Up, "2"},      {"2", Qt::Key_Down, "1"}, {"1", Qt::Key_Down, nullptr},
      {"999", Qt::Key_Up, "1000"}, {"0", Qt::Key_Down, "1"}, {"0", Qt::Key_Up, "1"},
      {"-5", Qt::Key_Up, "1"},     {"", Qt::Key_Up, "2"},    {"-", Qt::Key_Down, "1"},
      {"01", Qt::Key_Down, "1"},   {"+5", Qt::Key_Up, "6"},
  };
  for (const Case& c : cases) {
    StartWith(c.start);
    Press(c.key);
    SCOPED_TRACE(c.start);
    if (c.shown == nullptr) {
      EXPECT_EQ(spin.Text(), c.start);
      EXPECT_TRUE(changes.empty());
    } else {
      EXPECT_EQ(spin.Text(), c.shown);
      EXPECT_EQ(changes, (Texts{c.shown}));
    }
    EXPECT_EQ(beeps, 0);
  }
  spin.SetValue(1000);
  changes.clear();
  Press(Qt::Key_Up);
  EXPECT_EQ(spin.Text(), "1000");
  EXPECT_TRUE(changes.empty());
}

TEST_F(SpinEditTest, HeldArrowButtonStepsAtOnceThenRepeatsAfterTheDelayThenFaster) {
  QTimer& repeat = spin.RepeatTimer();
  // The press itself makes the first step, before any tick. The timer then waits 400 ms, and its
  // first tick shortens the interval to 100 ms.
  QTest::mousePress(spin.UpButton(), Qt::LeftButton);
  EXPECT_EQ(changes, (Texts{"2"}));
  ASSERT_TRUE(repeat.isActive());
  EXPECT_EQ(repeat.interval(), 400);

  FireRepeat(spin);
  EXPECT_EQ(changes, (Texts{"2", "3"}));
  EXPECT_EQ(repeat.interval(), 100);
  FireRepeat(spin);
  EXPECT_EQ(changes, (Texts{"2", "3", "4"}));

  QTest::mouseRelease(spin.UpButton(), Qt::LeftButton);
  EXPECT_FALSE(repeat.isActive());
  EXPECT_EQ(spin.Text(), "4");
  // Letting go adds no step of its own: one from the press and two from the ticks make three.
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(SpinEditTest, HeldArrowPausesWhileThePointerIsOffTheButton) {
  QToolButton* down = spin.DownButton();
  spin.SetValue(10);
  QTest::mousePress(down, Qt::LeftButton);
  // The point is relative to the button, so this lies outside it. The tick there takes no step,
  // and 9 stays until the pointer is back and the next tick gives 8.
  QTest::mouseMove(down, QPoint(-20, -20));
  FireRepeat(spin);
  EXPECT_EQ(changes, (Texts{"9"}));
  QTest::mouseMove(down, down->rect().center());
  FireRepeat(spin);
  EXPECT_EQ(changes, (Texts{"9", "8"}));
  QTest::mouseRelease(down, Qt::LeftButton, Qt::NoModifier, down->rect().center());
  EXPECT_FALSE(spin.RepeatTimer().isActive());
}

TEST_F(SpinEditTest, ArrowButtonsAtTheLimitsReportNothing) {
  QTest::mouseClick(spin.DownButton(), Qt::LeftButton);
  spin.SetValue(1000);
  QTest::mouseClick(spin.UpButton(), Qt::LeftButton);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(spin.Text(), "1000");
}

TEST_F(SpinEditTest, EditFollowsTheControlsFontAndFitsItsSize) {
  QFont font("IPAPGothic");
  font.setPixelSize(16);
  spin.setFont(font);
  spin.resize(45, 26);
  // Qt holds back the resize event of a hidden widget until it is shown, so the parts have their
  // final places only after this.
  spin.show();
  EXPECT_EQ(spin.Edit()->font().pixelSize(), 16);
  EXPECT_EQ(spin.Edit()->font().family(), font.family());
  for (QWidget* part : {static_cast<QWidget*>(spin.Edit()), static_cast<QWidget*>(spin.UpButton()),
                        static_cast<QWidget*>(spin.DownButton())}) {
    EXPECT_TRUE(spin.rect().contains(part->geometry())) << part->metaObject()->className();
    EXPECT_FALSE(part->geometry().isEmpty());
  }
  EXPECT_FALSE(spin.Edit()->geometry().intersects(spin.UpButton()->geometry()));
  EXPECT_FALSE(spin.UpButton()->geometry().intersects(spin.DownButton()->geometry()));
}

// The clamp on leaving needs real focus moves, so these run in a shown,
// active window with a button to move the focus to.
class SpinEditFocusTest : public SpinEditTest {
 protected:
  void SetUp() override {
    window_.resize(200, 100);
    spin.setParent(&window_);
    spin.setGeometry(4, 4, 45, 26);
    button.setParent(&window_);
    button.setGeometry(60, 4, 60, 26);
    window_.show();
    // Qt gives keyboard focus only within the active window, so without this wait the focus checks
    // would fail for reasons outside the control.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    spin.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spin.Edit()->hasFocus());
  }
  void TearDown() override {
    // The members are destroyed before the window: take them out first.
    spin.setParent(nullptr);
    // `spin` is a member of the base fixture and outlives `window_`. Left as its child, it would
    // be deleted by the window and then destroyed a second time.
    button.setParent(nullptr);
  }

  QWidget window_;
  QPushButton button{"Line"};
};

TEST_F(SpinEditFocusTest, LeavingClampsANumberOutOfRangeAndLeavesOtherTexts) {
  struct Case {
    const char* typed;
    const char* after;
  };
  // Only texts that read as a number outside the range are replaced. "-", "" and "1." are no
  // numbers and stay, and "007" reads as 7, so its zeros are kept. Typing cannot pass the upper
  // limit, as three digits end at 999.
  const Case cases[] = {{"0", "1"}, {"-5", "1"},  {"-99", "1"}, {"-", "-"},
                        {"", ""},   {"1.", "1."}, {"5", "5"},   {"007", "007"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    spin.setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Delete);
    Type(c.typed);
    // Drops the reports of the typing, so that what remains comes from leaving the field.
    changes.clear();
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_EQ(spin.Text(), c.after);
    if (std::string(c.typed) == c.after) {
      EXPECT_TRUE(changes.empty());
    } else {
      EXPECT_EQ(changes, (Texts{c.after}));
    }
  }
}

TEST_F(SpinEditFocusTest, ClickingAButtonClampsBeforeItsCommandRuns) {
  Press(Qt::Key_Backspace);
  Type("0");
  std::string seenByCommand;
  QObject::connect(&button, &QPushButton::clicked,
                   [&] { seenByCommand = spin.Text().toStdString(); });
  // The press moves the focus and so clamps the 0; `clicked` comes only with the release, by which
  // time the command reads "1".
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(seenByCommand, "1");
  EXPECT_EQ(changes, (Texts{"", "0", "1"}));
}

TEST_F(SpinEditFocusTest, APopupMenuOrAnotherWindowDoesNotCountAsLeaving) {
  Press(Qt::Key_Backspace);
  // 0 is out of range, so a clamp set off by the menu or the other window would show up as "1".
  Type("0");
  changes.clear();

  QMenu menu;
  menu.addAction("clear &Data");
  menu.popup(window_.mapToGlobal(QPoint(10, 10)));
  menu.close();
  EXPECT_EQ(spin.Text(), "0");

  QWidget other;
  other.resize(100, 100);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(spin.Text(), "0");
  EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace vantrel
