// SPDX-License-Identifier: GPL-3.0-or-later
// The recent pictures: kept per user in the settings, most recent first, one
// entry a file (a PDF with its page), listed by the picture menu's "Open
// recent", which opens them through the switch; a picture that is no longer
// there is taken off the list with a message. The table files are checked:
// one for each picture clicked on, none for a picture only looked at.
#define QTEST_QPA_MOUSE_HANDLING

#include <QAction>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "model/picture_source.h"
#include "model/recent_pictures.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "support/form_fixture.h"
#include "ui/picture_choice.h"
#include "ui/texts.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// 20 by 10 pictures: four columns; a click at x 10, y 5 gives height 5.
const std::string kClicked = ",0,10,20,\r\n1,,5,,\r\n2,,,,\r\n3,,,,\r\n4,,,,\r\n";

class RecentPicturesTest : public FormTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      WritePicture(20, 10, std::string(name) + ".bmp");
    }
  }

  std::string PathOf(const std::string& name) const {
    return (fs::canonical(dir().path()) / name).string();
  }

  void Drop(const std::string& name) { DropFile(PathOf(name)); }

  // The labels "Open recent" lists as the picture menu opens.
  std::vector<std::string> MenuLabels() {
    OpenPictureMenuAt(5, 5);
    std::vector<std::string> labels;
    for (QAction* item : Find<QMenu>("OpenRecent1")->actions()) {
      labels.push_back(item->text().toStdString());
    }
    return labels;
  }

  // The item `index` of "Open recent" chosen.
  void ChooseRecent(qsizetype index) {
    MenuLabels();
    const QList<QAction*> items = Find<QMenu>("OpenRecent1")->actions();
    ASSERT_LT(index, items.size());
    items[index]->trigger();
  }
};

TEST_F(RecentPicturesTest, EachPictureOpenedGoesFirstAndTheMenuOpensThem) {
  StartShown(EnterPictureFolder(PathOf("a.bmp"), 1, 150));
  EXPECT_EQ(RecentPictures(), (std::vector<RecentPicture>{{PathOf("a.bmp"), 0}}));
  ClickPicture(10, 5);
  Drop("b.bmp");
  Drop("c.bmp");
  ClickPicture(10, 5);
  EXPECT_EQ(RecentPictures(),
            (std::vector<RecentPicture>{
                {PathOf("c.bmp"), 0}, {PathOf("b.bmp"), 0}, {PathOf("a.bmp"), 0}}));
  EXPECT_EQ(MenuLabels(),
            (std::vector<std::string>{PathOf("c.bmp"), PathOf("b.bmp"), PathOf("a.bmp")}));
  EXPECT_TRUE(Find<QMenu>("OpenRecent1")->isEnabled());

  // b.bmp from the list: opened, and first again.
  ChooseRecent(1);
  EXPECT_EQ(session().DataFileName, "b.csv");
  EXPECT_EQ(RecentPictures(),
            (std::vector<RecentPicture>{
                {PathOf("b.bmp"), 0}, {PathOf("c.bmp"), 0}, {PathOf("a.bmp"), 0}}));
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("a.csv"), kClicked);
  EXPECT_EQ(ReadText("c.csv"), kClicked);
  EXPECT_FALSE(fs::exists(dir() / "b.csv"));
}

TEST_F(RecentPicturesTest, APictureNoLongerThereIsTakenOffWithAMessage) {
  StartShown(EnterPictureFolder(PathOf("a.bmp"), 1, 150));
  Drop("b.bmp");
  ClickPicture(10, 5);
  fs::remove(dir() / "a.bmp");
  dialogs().Clear();
  ChooseRecent(1);

  EXPECT_EQ(dialogs().Messages(),
            std::vector<std::string>{RecentPictureGoneMessage(PathOf("a.bmp"), Language::English)});
  EXPECT_EQ(RecentPictures(), (std::vector<RecentPicture>{{PathOf("b.bmp"), 0}}));
  EXPECT_EQ(MenuLabels(), std::vector<std::string>{PathOf("b.bmp")});
  // The window stays on b.bmp, nothing saved yet.
  EXPECT_EQ(session().DataFileName, "b.csv");
  EXPECT_FALSE(fs::exists(dir() / "b.csv"));
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("b.csv"), kClicked);
  EXPECT_FALSE(fs::exists(dir() / "a.csv"));
}

// Ten are kept; the eleventh opened drops the one opened longest ago.
TEST_F(RecentPicturesTest, TheListKeepsTheLastTen) {
  for (int i = 0; i < 11; ++i) {
    WritePicture(20, 10, "p" + std::to_string(i) + ".bmp");
  }
  StartShown(EnterPictureFolder(PathOf("p0.bmp"), 1, 150));
  for (int i = 1; i < 11; ++i) {
    Drop("p" + std::to_string(i) + ".bmp");
  }
  std::vector<RecentPicture> expected;
  for (int i = 10; i >= 1; --i) {
    expected.push_back({PathOf("p" + std::to_string(i) + ".bmp"), 0});
  }
  EXPECT_EQ(RecentPictures(), expected);
  EXPECT_EQ(MenuLabels().size(), 10u);
  // Only looked at: no table files.
  for (int i = 0; i < 11; ++i) {
    EXPECT_FALSE(fs::exists(dir() / ("p" + std::to_string(i) + ".csv"))) << i;
  }
}

// A PDF is listed with its page, and opened again at that page.
TEST_F(RecentPicturesTest, APdfIsKeptWithItsPage) {
  WriteText("paper.pdf", Pdf(3, QSizeF(36, 36), [](QPainter&, int) {}));
  StartShown(EnterPictureFolder(PathOf("paper.pdf"), 2, 100));
  ClickPicture(10, 5);
  Drop("a.bmp");
  EXPECT_EQ(MenuLabels(),
            (std::vector<std::string>{PathOf("a.bmp"), PathOf("paper.pdf") + " (page 2)"}));
  ChooseRecent(1);
  EXPECT_EQ(session().DataFileName, "paper-p2.csv");
  EXPECT_EQ(session().Source.pdfPage, 2);
  EXPECT_EQ(session().Source.pdfDpi, 100);
  EXPECT_EQ(CellText(2, 1), "45") << "page 2's table read back";
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("paper-p2.csv").substr(0, 20), ",0,10,20,30,40,50,\r\n");
  EXPECT_FALSE(fs::exists(dir() / "a.csv"));  // only looked at
}

// Without a picture argument nothing is remembered: that start stays as it
// always was.
TEST_F(RecentPicturesTest, AStartWithoutAPictureArgumentRemembersNothing) {
  WritePicture(20, 10);
  StartShown();
  EXPECT_TRUE(RecentPictures().empty());
  EXPECT_EQ(MenuLabels(), std::vector<std::string>{});
  EXPECT_FALSE(Find<QMenu>("OpenRecent1")->isEnabled());
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("image.csv"), ",0,10,20,\r\n1,,,,\r\n2,,,,\r\n3,,,,\r\n4,,,,\r\n");
}

}  // namespace
}  // namespace vantrel::testing
