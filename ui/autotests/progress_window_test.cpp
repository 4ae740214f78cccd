// SPDX-License-Identifier: GPL-3.0-or-later
// Long work in the real window: the busy pointer, the progress dialog after
// half a second with the share done, Cancel where stopping leaves nothing
// changed, and no handler let in while the dialog's events are let through.
// The work is slowed by the progress test hook, so that small inputs run long.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <filesystem>
#include <string>

#include "model/table_file.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/progress.h"
#include "support/form_fixture.h"
#include "support/modal_box.h"
#include "ui/texts.h"

namespace vantrel {
namespace {

// What the progress dialog showed when it opened.
struct Seen {
  bool opened = false;
  std::string label;
  bool share = false;  // a percentage, not a moving bar
  int value = -1;
  bool cancel = false;
  bool busyPointer = false;
};

class ProgressWindowTest : public testing::FormTest {
 protected:
  ~ProgressWindowTest() override { SetProgressDelayForTests(0); }

  // When the dialog opens: notes what it shows, presses the window's Save
  // button if asked to (a handler that must not start now), then Cancel if
  // asked to.
  void WatchDialog(bool pressSave, bool pressCancel) {
    testing::WhenModalOpen(&owner_, [this, pressSave, pressCancel](QWidget* box) {
      auto* dialog = qobject_cast<QProgressDialog*>(box);
      if (dialog == nullptr) {
        return;
      }
      seen_.opened = true;
      seen_.label = dialog->labelText().toStdString();
      seen_.share = dialog->maximum() > 0;
      seen_.value = dialog->value();
      const auto* cancel = dialog->findChild<QPushButton*>();
      seen_.cancel = cancel != nullptr && cancel->isVisible();
      seen_.busyPointer = QApplication::overrideCursor() != nullptr &&
                          QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      if (pressSave) {
        // The window may still be under construction: found through the dialog.
        box->parentWidget()->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
      }
      if (pressCancel && cancel != nullptr) {
        dialog->cancel();
      }
    });
  }

  QObject owner_;
  Seen seen_;
};

TEST_F(ProgressWindowTest, ReferenceLinesShowTheirShareWithoutCancelAndLetNoHandlerIn) {
  WritePicture(100, 400);
  dialogs().QueueInput(std::string("1"));
  SetProgressDelayForTests(3000);
  // Save pressed while the dialog shows must not run: no table file appears.
  WatchDialog(/*pressSave=*/true, /*pressCancel=*/false);
  Start();
  SetProgressDelayForTests(0);

  ASSERT_TRUE(seen_.opened) << "no progress dialog";
  EXPECT_EQ(seen_.label, WorkText(Work::kReferenceLines, Language::English));
  EXPECT_TRUE(seen_.share);
  EXPECT_GT(seen_.value, 0);
  EXPECT_LT(seen_.value, 1000);
  EXPECT_FALSE(seen_.cancel) << "reference lines cannot stop leaving nothing changed";
  EXPECT_TRUE(seen_.busyPointer);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back";
  EXPECT_EQ(session().Cells.RowCount(), 402);
  EXPECT_EQ(CellText(5, 401), "401");
  EXPECT_FALSE(std::filesystem::exists("image.csv")) << "Save ran during the command";
  EXPECT_TRUE(dialogs().Errors().empty());
}

TEST_F(ProgressWindowTest, CancelOfAnExportWritesNothingAndChangesNothing) {
  WritePicture(100, 100);
  std::string table = ",0,10,20,30,40,50,60,70,80,90,100,\r\n";
  for (int r = 1; r <= 80; ++r) {
    table += std::to_string(r) + ",5,6,7,,,,,,,,,\r\n";
  }
  WriteText("image.csv", table);
  WriteText("image.axes",
            "scale x linear\nscale y linear\nx 0 1 0\nx 100 1 10\ny 0 1 0\ny 0 101 5\n");
  StartShown();
  ASSERT_TRUE(dialogs().Errors().empty());
  const std::string before = BuildTableText(session().Cells);

  dialogs().QueueChoice(0);
  SetProgressDelayForTests(20000);
  WatchDialog(/*pressSave=*/false, /*pressCancel=*/true);
  Find<QAction>("ExportValues1")->trigger();
  SetProgressDelayForTests(0);

  ASSERT_TRUE(seen_.opened) << "no progress dialog";
  EXPECT_EQ(seen_.label, WorkText(Work::kExport, Language::English));
  EXPECT_TRUE(seen_.share);
  EXPECT_TRUE(seen_.cancel);
  EXPECT_FALSE(std::filesystem::exists("image-values.csv"));
  EXPECT_TRUE(dialogs().Errors().empty()) << "a stop is no failure";
  EXPECT_TRUE(dialogs().Messages().empty()) << "nothing was written";
  EXPECT_EQ(BuildTableText(session().Cells), before);
  EXPECT_EQ(ReadText("image.csv"), table);
  EXPECT_FALSE(std::filesystem::exists(".image.csv.journal"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Not slowed, the same export goes through.
  dialogs().QueueChoice(0);
  Find<QAction>("ExportValues1")->trigger();
  EXPECT_TRUE(std::filesystem::exists("image-values.csv"));
}

TEST_F(ProgressWindowTest, CancelOfTheFirstDecodeLeavesNoPictureAndNoTable) {
  WritePicture(3000, 1000);  // 9 MB: 35 chunks of the decoder
  SetProgressDelayForTests(30000);
  WatchDialog(/*pressSave=*/false, /*pressCancel=*/true);
  Start();
  SetProgressDelayForTests(0);

  ASSERT_TRUE(seen_.opened) << "no progress dialog";
  EXPECT_EQ(seen_.label, WorkText(Work::kPicture, Language::English));
  EXPECT_TRUE(seen_.share);
  EXPECT_TRUE(seen_.cancel);
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_TRUE(dialogs().shown().empty()) << "no reference lines were offered";
  EXPECT_EQ(picture().Width(), 0);
  EXPECT_TRUE(session().DataFileName.empty()) << "no table to save at closing";
  form().close();
  EXPECT_FALSE(std::filesystem::exists("image.csv"));
}

}  // namespace
}  // namespace vantrel
