// SPDX-License-Identifier: GPL-3.0-or-later
// The real dialogs under the offscreen platform: every box shows its text as
// plain text, the question box answers as its buttons say, the choice shows
// its options whole and the save dialog asks before it replaces a file.
#include "platform/widgets/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/modal_box.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::WhenModalOpen;

// Markup that Qt's automatic format would render bold and would load an
// image for.
const std::string kMarkup = "'<b>7</b><img src=\"picture.png\">' は整数ではありません.";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// What a message box looked like while it was open.
struct SeenBox {
  // Stays false when no message box came up, which tells an unseen box from one whose values equal
  // the defaults here.
  bool found = false;
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Each dialog call returns only once its box is closed, so a test registers what to do with the
// box first and opens it second. The handlers write into seen_ or into locals of the test, which
// are still alive because the test is waiting inside the call.
class DialogsTest : public ::testing::Test {
 protected:
  // Records the next message box, then closes it through `answer`.
  void SeeThenPress(QMessageBox::StandardButton answer) {
    WhenModalOpen(&owner_, [this, answer](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr) {
        // Some other window came up. Closing it lets the dialog call return, and the test then
        // fails on seen_.found instead of waiting.
        widget->close();
        return;
      }
      seen_.found = true;
      seen_.format = box->textFormat();
      seen_.text = box->text();
      seen_.title = box->windowTitle();
      seen_.icon = box->icon();
      seen_.buttons = box->standardButtons();
      // The box gives its default as a button object. This maps it back to the enum value, or to
      // NoButton when there is no default.
      seen_.defaultButton = box->standardButton(box->defaultButton());
      // Comes last because the click ends the box; everything worth recording has been read by
      // now.
      box->button(answer)->click();
    });
  }

  QObject owner_;
  SeenBox seen_;
  QtDialogs dialogs_{"Vantrel"};
};

// One kind of box: the call that opens it with a given text, and the icon, buttons and default
// button it must then have.
struct BoxCase {
  const char* name;
  std::function<void(QtDialogs&, const std::string&)> show;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
};

// GoogleTest finds this by its name and argument type and prints the case by name in its messages,
// not as raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

// Joins the fixture to the parameter, so the one test body below runs once for each BoxCase.
class EveryBox : public DialogsTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(EveryBox, ShowsItsTextAsPlainTextUnderTheTitle) {
  const BoxCase& c = GetParam();
  // The default button is one the box is expected to have, so pressing it closes any of the cases.
  SeeThenPress(c.defaultButton);

  c.show(dialogs_, kMarkup);

  ASSERT_TRUE(seen_.found);
  EXPECT_EQ(seen_.format, Qt::PlainText);
  EXPECT_EQ(seen_.text, Q(kMarkup));
  EXPECT_EQ(seen_.title, "Vantrel");
  EXPECT_EQ(seen_.icon, c.icon);
  EXPECT_EQ(seen_.buttons, c.buttons);
  EXPECT_EQ(seen_.defaultButton, c.defaultButton);
}

// The last argument turns each case's name into the end of the test's name, so names must differ
// from each other and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Boxes, EveryBox,
    ::testing::Values(
        BoxCase{"Message", [](QtDialogs& d, const std::string& t) { d.ShowMessage(t); },
                QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok},
        BoxCase{"Error", [](QtDialogs& d, const std::string& t) { d.ShowError(t); },
                QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok},
        BoxCase{"Question", [](QtDialogs& d, const std::string& t) { d.Ask(t); },
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        BoxCase{"QuestionWithYesByDefault",
                [](QtDialogs& d, const std::string& t) { d.Ask(t, DefaultAnswer::Yes); },
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}),
    [](const auto& info) { return std::string(info.param.name); });

// Yes is the only way to a true answer of a question with No as default: No,
// Escape and Enter on the default button all say no. With Yes as default,
// Enter says yes, and Escape still no.
TEST_F(DialogsTest, QuestionAnswersAsItsButtonsAndItsDefaultSay) {
  // One way to leave the question: the default it is asked with, what is done to the open box, and
  // the answer Ask must give.
  struct Answer {
    const char* name;
    DefaultAnswer byDefault;
    std::function<void(QMessageBox&)> act;
    bool yes;
  };
  const auto press = [](QMessageBox::StandardButton button) {
    return [button](QMessageBox& box) { box.button(button)->click(); };
  };
  // The key goes to the box and not to a button, so it is the box that decides which answer Enter
  // or Escape stands for.
  const auto key = [](Qt::Key pressed) {
    return [pressed](QMessageBox& box) { QTest::keyClick(&box, pressed); };
  };
  // Return and the keypad's Enter are different key codes in Qt, hence a case for each.
  const Answer answers[] = {
      {"Yes", DefaultAnswer::No, press(QMessageBox::Yes), true},
      {"No", DefaultAnswer::No, press(QMessageBox::No), false},
      {"Escape", DefaultAnswer::No, key(Qt::Key_Escape), false},
      {"Enter", DefaultAnswer::No, key(Qt::Key_Return), false},
      {"YesByDefault: No", DefaultAnswer::Yes, press(QMessageBox::No), false},
      {"YesByDefault: Escape", DefaultAnswer::Yes, key(Qt::Key_Escape), false},
      {"YesByDefault: Enter", DefaultAnswer::Yes, key(Qt::Key_Return), true},
      {"YesByDefault: keypad Enter", DefaultAnswer::Yes, key(Qt::Key_Enter), true},
  };
  for (const Answer& answer : answers) {
    bool acted = false;
    // Capturing by reference is fine here: the handler runs while Ask is still waiting, within the
    // same turn of the loop.
    WhenModalOpen(&owner_, [&](QWidget* widget) {
      if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        acted = true;
        answer.act(*box);
      }
      // A box left open would keep Ask from returning. Closed here, it lets the loop go on to the
      // next case.
      if (widget->isVisible()) {
        widget->close();  // the key did not close it
      }
    });
    const bool yes =
        dialogs_.Ask("image.csv could not be saved. Close without saving?", answer.byDefault);
    // Checked apart from the answer, since a false answer alone could also come from a box that
    // was never acted on.
    EXPECT_TRUE(acted) << answer.name;
    EXPECT_EQ(yes, answer.yes) << answer.name;
  }
}

// The reason is a second text under the message, also plain: it quotes file
// names and a file's first bytes.
TEST_F(DialogsTest, ErrorBoxShowsTheReasonUnderTheMessageAsPlainText) {
  const std::string reason = "<b>notes.png</b> is not a picture (it begins with text: <i>Hi</i>).";
  QString message;
  QString below;
  Qt::TextFormat belowFormat = Qt::AutoText;
  bool belowShown = false;
  WhenModalOpen(&owner_, [&](QWidget* widget) {
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
      message = box->text();
      below = box->informativeText();
      // The label that shows it: Qt gives no other way to its format.
      for (const QLabel* label : box->findChildren<QLabel*>()) {
        // The message and the reason are different texts, so matching on the text picks the label
        // of the reason. It must also be visible, as a hidden label would show the user nothing.
        if (label->text() == below && label->isVisible()) {
          belowShown = true;
          belowFormat = label->textFormat();
        }
      }
      box->button(QMessageBox::Ok)->click();
    }
  });

  dialogs_.ShowError(kMarkup, reason);

  // Both texts must come back with their tags still in them; the format checked below is what
  // keeps Qt from rendering them.
  EXPECT_EQ(message, Q(kMarkup));
  EXPECT_EQ(below, Q(reason));
  EXPECT_TRUE(belowShown);
  EXPECT_EQ(belowFormat, Qt::PlainText);
}

TEST_F(DialogsTest, InputBoxShowsItsPromptAsPlainText) {
  InputRequest request;
  request.caption = "Input";
  request.prompt = "<i>Direct</i> Input";
  bool found = false;
  Qt::TextFormat format = Qt::AutoText;
  QString prompt;
  QString caption;
  WhenModalOpen(&owner_, [&](QWidget* widget) {
    // Takes the first label found in the dialog as the prompt. Caption and format are read before
    // the dialog is rejected below.
    if (auto* label = widget->findChild<QLabel*>()) {
      found = true;
      format = label->textFormat();
      prompt = label->text();
      caption = widget->windowTitle();
    }
    if (auto* dialog = qobject_cast<QDialog*>(widget)) {
      // Leaves the dialog without an answer, which Input must report as nullopt and not as an
      // empty text.
      dialog->reject();
    }
  });

  const std::optional<std::string> answer = dialogs_.Input(request);

  ASSERT_TRUE(found);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(prompt, "<i>Direct</i> Input");
  EXPECT_EQ(caption, "Input");
  EXPECT_EQ(answer, std::nullopt);
}

// The choice box opens on its initial option: Enter takes it, a click on
// another option and OK takes that one, Escape cancels.
TEST_F(DialogsTest, ChoiceBoxAnswersTheOptionChosenOrNothing) {
  ChoiceRequest request;
  request.caption = "Export values";
  request.prompt = "<b>Form</b>";
  request.options = {"short, file", "long, file", "short, clipboard"};
  request.initial = 1;
  // One way to leave the choice box. The answer is the option's index from 0, or nothing when the
  // choice was cancelled.
  struct Act {
    const char* name;
    std::function<void(QDialog&, QListWidget&)> act;
    std::optional<int> answer;
  };
  // The box opens on option 1, so Enter gives 1. Moving to row 2 and pressing OK gives 2, which
  // shows that the answer follows the current row and not the initial one. Escape gives no index
  // at all.
  const Act acts[] = {
      {"Enter", [](QDialog&, QListWidget& list) { QTest::keyClick(&list, Qt::Key_Return); }, 1},
      {"other and OK",
       [](QDialog& dialog, QListWidget& list) {
         // Sets the current row directly, in place of a mouse click on the option.
         list.setCurrentRow(2);
         dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
       },
       2},
      {"Escape", [](QDialog& dialog, QListWidget&) { QTest::keyClick(&dialog, Qt::Key_Escape); },
       std::nullopt},
  };
  for (const Act& act : acts) {
    QString prompt;
    Qt::TextFormat format = Qt::AutoText;
    // No row has the index -1, so a handler that never saw the list fails the check for row 1
    // below.
    int shownRow = -1;
    int count = 0;
    WhenModalOpen(&owner_, [&](QWidget* widget) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      auto* list = widget->findChild<QListWidget*>();
      if (dialog != nullptr && list != nullptr) {
        prompt = widget->findChild<QLabel*>()->text();
        format = widget->findChild<QLabel*>()->textFormat();
        shownRow = list->currentRow();
        count = list->count();
        act.act(*dialog, *list);
      }
      if (widget->isVisible()) {
        widget->close();
      }
    });
    // The box opens and closes inside this line. The checks after it read what the handler
    // recorded meanwhile, so they must stay below it.
    EXPECT_EQ(dialogs_.Choose(request), act.answer) << act.name;
    EXPECT_EQ(prompt, "<b>Form</b>") << act.name;
    EXPECT_EQ(format, Qt::PlainText) << act.name;
    EXPECT_EQ(shownRow, 1) << act.name;
    EXPECT_EQ(count, 3) << act.name;
  }
}

TEST_F(DialogsTest, ChoiceBoxShowsEveryOptionWhole) {
  ChoiceRequest request;
  request.caption = "Export values";
  // Three options: the first is written as two adjacent literals that the compiler joins into one
  // long text. The long ones are what forces the box to widen.
  request.options = {
      "a-rather-long-picture-name-from-a-scanner-values-long.csv (a row per "
      "point: line,x,y)",
      "short", "Clipboard, a column per table column (tab-separated)"};
  bool shown = false;
  WhenModalOpen(&owner_, [&](QWidget* widget) {
    auto* list = widget->findChild<QListWidget*>();
    if (list != nullptr) {
      shown = true;
      const QFontMetrics metrics(list->font());
      for (int row = 0; row < list->count(); ++row) {
        const QRect item = list->visualItemRect(list->item(row));
        // Both checks are needed. An item inside the viewport could still be narrower than its
        // text and cut it off, and an item as wide as its text could still reach past the
        // viewport.
        EXPECT_TRUE(list->viewport()->rect().contains(item)) << row;
        EXPECT_GE(item.width(), metrics.horizontalAdvance(list->item(row)->text())) << row;
      }
      EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    }
    // Closes whatever opened, list or not, so that Choose returns. What it answers does not matter
    // here; shown tells whether the list was there.
    widget->close();
  });
  dialogs_.Choose(request);
  EXPECT_TRUE(shown);
}

TEST_F(DialogsTest, SaveDialogAsksBeforeItReplacesAFile) {
  testing::TempDir dir;
  const std::string offered = "chart-values.csv";
  // The file must exist under the offered name, or the dialog would have nothing to ask about.
  testing::WriteFile(dir / offered, "before");
  FileRequest request;
  request.caption = "Save values as";
  request.folder = dir.path().string();
  request.fileName = offered;
  request.filters = {"Comma-separated values (*.csv)"};
  // AskSaveFile only hands back a name and the test writes nothing more, so the file is still
  // there for the second round.
  for (const bool replace : {false, true}) {
    QString question;
    // Enter on the name offered, then the dialog's own question about the
    // file that is there: No goes back to the dialog, which is then closed.
    WhenModalOpen(&owner_, [&](QWidget* widget) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      ASSERT_NE(dialog, nullptr);
      // Registered before the key press below, because that press is what brings up the question.
      // One handler deals with the file dialog and this inner one with the box on top of it.
      WhenModalOpen(&owner_, [&, dialog](QWidget* box) {
        auto* ask = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(ask, nullptr);
        question = ask->text();
        ask->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        if (!replace) {
          // After No the file dialog is open again. Rejecting it ends AskSaveFile without a name.
          dialog->reject();
        }
      });
      // The name field is found by the object name it has in Qt's own file dialog; a native dialog
      // of the platform has no such child. Enter there accepts the offered name as it stands.
      QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                      Qt::Key_Return);
    });
    const std::optional<std::string> chosen = dialogs_.AskSaveFile(request);
    // Also fails when no question was asked, since the text is then still empty.
    EXPECT_TRUE(question.contains(QString::fromStdString(offered))) << question.toStdString();
    if (replace) {
      ASSERT_TRUE(chosen.has_value());
      // Compared as paths and not as strings, so a different spelling of the separators makes no
      // difference.
      EXPECT_EQ(std::filesystem::path(*chosen), dir.path() / offered);
    } else {
      EXPECT_EQ(chosen, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace vantrel
