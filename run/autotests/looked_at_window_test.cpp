// A picture named, chosen, dropped, pasted or paged to and only looked at:
// closing or switching writes no table file where there was none, as long as
// the table holds no height (none entered, or all taken back). A height
// entered, a journal restored, a Save or a table file already there: the
// table file as always. image.bmp without a named picture keeps its save at
// closing.
#define QTEST_QPA_MOUSE_HANDLING

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/journal.h"
#include "model/picture_source.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "support/file_dialog_answer.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// 40 by 30 pictures: six columns; new tables have rows 1 to 4.
std::string Table(const std::string& line1) {
  return ",0,10,20,30,40,\r\n1," + line1 + "\r\n2,,,,,,\r\n3,,,,,,\r\n4,,,,,,\r\n";
}

class LookedAtTest : public FormTest {
 protected:
  LookedAtTest() {
    fs::create_directory(dir() / "charts");
    fs::create_directory(dir() / "other");
  }

  std::string PathOf(const std::string& name) const { return (dir() / name).string(); }
  std::set<std::string> Entries(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir() / folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// Each way in, the picture only looked at, then the next: the switches and
// the close leave the pictures alone.
TEST_F(LookedAtTest, NoWayInLeavesATableForAPictureOnlyLookedAt) {
  WriteText("charts/paper.pdf", Pdf(2, QSizeF(72, 36), [](QPainter&, int) {}));
  WritePicture(40, 30, "charts/a.bmp");
  WritePicture(40, 30, "other/b.bmp");
  StartShown(EnterPictureFolder(PathOf("charts/paper.pdf"), 1, 100));
  form().NextPage1->trigger();
  ASSERT_EQ(form().DataFileName, "paper-p2.csv");
  DropFile(PathOf("other/b.bmp"));
  ASSERT_EQ(form().DataFileName, "b.csv");

  QImage pasted(40, 30, QImage::Format_RGB32);
  pasted.fill(Qt::white);
  QGuiApplication::clipboard()->setImage(pasted);
  auto saved = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), "pasted.png", saved);
  QTest::keyClick(&form(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(saved->opened);
  ASSERT_EQ(form().DataFileName, "pasted.csv");

  auto chosen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), PathOf("charts/a.bmp"), chosen);
  form().Open1->trigger();
  ASSERT_TRUE(chosen->opened);
  ASSERT_EQ(form().DataFileName, "a.csv");
  ASSERT_TRUE(form().close());

  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(Entries("charts"), (std::set<std::string>{"paper.pdf", "a.bmp"}));
  EXPECT_EQ(Entries("other"), (std::set<std::string>{"b.bmp", "pasted.png"}));
  EXPECT_EQ(Entries("."), (std::set<std::string>{"charts", "other"}));
}

struct LookCase {
  const char* name;
  std::function<void()> before;      // before the start
  std::function<void()> act;         // in the window shown
  std::optional<std::string> table;  // the table file at closing, if any
};

// What counts as a height entered: anything left in the table but its labels.
TEST_F(LookedAtTest, ATableFileIsWrittenOnceAHeightIsInTheTable) {
  const std::string journal =
      EncodeJournalHeader("a.csv") +
      EncodeJournalRecord(TableStep{{TableChange::Kind::kCell, 2, 1, 0, 0, "", "25"}});
  const auto click = [this] { ClickPicture(10, 5); };  // column 2, height 25
  const auto undo = [this] { form().Undo1->trigger(); };
  const auto referenceLines = [this] { dialogs().QueueInput("10"); };
  const auto nothing = [] {};
  const LookCase cases[] = {
      {"only looked at", nothing, nothing, std::nullopt},
      {"a click", nothing, click, Table(",25,,,,")},
      {"a click taken back", nothing, [&] { click(), undo(); }, std::nullopt},
      {"reference lines", referenceLines, nothing,
       ",0,10,20,30,40,\r\n1,1,1,1,1,1,\r\n2,11,11,11,11,11,\r\n3,21,21,21,21,21,\r\n"
       "4,31,31,31,31,31,\r\n"},
      {"reference lines taken back", referenceLines, undo, std::nullopt},
      {"the current line moved on to 7", nothing,
       [this] {
         for (int i = 0; i < 6; ++i) {
           form().NextLine1->trigger();
         }
       },
       std::nullopt},
      {"a journal restored",
       [&] {
         WriteText("charts/.a.csv.journal", journal);
         dialogs().QueueAnswer(true);
       },
       nothing, Table(",25,,,,")},
      {"Save", nothing, [this] { QTest::mouseClick(form().Button2, Qt::LeftButton); },
       Table(",,,,,")},
      // Read as a table of no rows, saved as its header.
      {"a table file there", [this] { WriteText("charts/a.csv", ""); }, nothing,
       ",0,10,20,30,40,\r\n"},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(dir().path());
    fs::remove_all(dir() / "charts");
    fs::create_directory(dir() / "charts");
    WritePicture(40, 30, "charts/a.bmp");
    dialogs().Clear();
    c.before();
    StartShown(EnterPictureFolder("charts/a.bmp", 1, 150));
    c.act();
    ASSERT_TRUE(form().close());
    EXPECT_TRUE(dialogs().Errors().empty());
    if (c.table) {
      EXPECT_EQ(ReadText("charts/a.csv"), *c.table);
      EXPECT_EQ(Entries("charts"), (std::set<std::string>{"a.bmp", "a.csv"}));
    } else {
      EXPECT_EQ(Entries("charts"), std::set<std::string>{"a.bmp"});
    }
  }
}

// A journal of a picture only looked at, declined: nothing is written, and
// the set-aside journal stays, still of use.
TEST_F(LookedAtTest, ADeclinedJournalOfAPictureWithoutATableStays) {
  WritePicture(40, 30, "charts/a.bmp");
  const std::string journal =
      EncodeJournalHeader("a.csv") +
      EncodeJournalRecord(TableStep{{TableChange::Kind::kCell, 2, 1, 0, 0, "", "25"}});
  WriteText("charts/.a.csv.journal", journal);
  dialogs().QueueAnswer(false);
  StartShown(EnterPictureFolder("charts/a.bmp", 1, 150));
  ASSERT_TRUE(form().close());
  const std::vector<std::string> aside = SetAsideJournals("a.csv");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Entries("charts"), (std::set<std::string>{"a.bmp", aside[0]}));
  EXPECT_EQ(ReadText("charts/" + aside[0]), journal);
}

// Without a named picture, image.bmp's table file is written at closing, as
// it always was.
TEST_F(LookedAtTest, ImageBmpWithoutANamedPictureKeepsItsSaveAtClosing) {
  WritePicture(40, 30);
  StartShown();
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("image.csv"), Table(",,,,,"));
}

}  // namespace
}  // namespace vantrel::testing
