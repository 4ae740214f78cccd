// SPDX-License-Identifier: GPL-3.0-or-later
// The steps below send the mouse through the window, as the platform does, so
// that a right click also makes the context menu event.
#define QTEST_QPA_MOUSE_HANDLING
#include "support/form_fixture.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/bmp_writer.h"
#include "ui/axes_window.h"

namespace vantrel::testing {

// Builds a real TForm1 in folders of the test's own, drives it and reads it back. The constructor
// redirects the home, state and settings folders, the Write helpers put fixtures into the working
// folder, and a Start call then creates the window, whose start-up runs inside its constructor.
// The steps and readers reach the window through form_, so they need a Start first. Steps go in as
// mouse, key and drop events or triggered actions; results come from the session, the table view
// and the picture.
FormTest::FormTest()
    : dir_(/*enter=*/true),
      homeVariable_("HOME", home_.path().string()),
      stateVariable_("XDG_STATE_HOME", (home_ / "state").string()) {
  // mkdtemp gives the folder to its owner alone, so access for other users has to be added.
  std::filesystem::permissions(home_.path(), std::filesystem::perms::all);
  // The path applies to QSettings objects created from here on, so it has to be set before a
  // window exists.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString((home_ / "config").string()));
}

// The window is destroyed before the folder; destroying it does not close it,
// so nothing is saved on the way out.
FormTest::~FormTest() {
  form_.reset();
}

void FormTest::WritePicture(int width, int height, const std::string& name) {
  WriteFile(dir_ / name, WhiteBmp24(width, height));
}

// The two data bytes set no pixel, so the pixel data takes two bytes at 1 by 1 and at 5000 by 5000
// alike.
void FormTest::WriteBlackPicture(int width, int height) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = 8;
  layout.compression = kBiRle8;
  layout.palette = {0x000000};
  layout.pixelData = Bytes({0, 1});  // end of bitmap
  WriteFile(dir_ / "image.bmp", BuildBmp(layout));
}

void FormTest::WriteText(const std::string& name, const std::string& bytes) {
  WriteFile(dir_ / name, bytes);
}

std::string FormTest::ReadText(const std::string& name) const {
  return ReadFile(dir_ / name);
}

// On a second call the new window runs its start-up while the old one still exists; the assignment
// then destroys the old one, and references to it dangle.
TForm1& FormTest::Start(PictureSource source) {
  form_ = std::make_unique<TForm1>(dialogs_, std::move(source));
  return *form_;
}

TForm1& FormTest::StartWithRealDialogs() {
  form_ = std::make_unique<TForm1>(realDialogs_);
  return *form_;
}

void FormTest::StartShown(PictureSource source) {
  Start(std::move(source));
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  // Empties the record only: answers queued but not used by start-up still wait for later boxes.
  dialogs_.Clear();
}

void FormTest::ClickPicture(int x, int y) {
  QTest::mouseClick(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void FormTest::OpenPictureMenuAt(int x, int y) {
  QTest::mouseClick(Find<TImage>("Image1"), Qt::RightButton, Qt::NoModifier, QPoint(x, y));
  // The window opens this menu with popup(), which does not block, so it is still open once the
  // click returns.
  ASSERT_TRUE(Find<QMenu>("PopupMenu2")->isVisible());
  Find<QMenu>("PopupMenu2")->close();
}

QPoint FormTest::CellPoint(int col, int row) {
  TStringGrid& grid = *Find<TStringGrid>("StringGrid1");
  const QModelIndex index = grid.model()->index(row, col);
  // visualRect depends on the scroll position, so scrolling has to come first.
  grid.scrollTo(index);
  return grid.visualRect(index).center();
}

void FormTest::SelectCell(int col, int row) {
  QTest::mouseClick(Find<TStringGrid>("StringGrid1")->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(col, row));
}

void FormTest::TypeCurrentLine(const std::string& digits) {
  QLineEdit* edit = Find<TSpinEdit>("SpinEdit1")->Edit();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(digits));
}

// With three X points, Y point 1 is row 3 + 1 = 4.
void FormTest::DeleteAxisPoint(Axis axis, int index) {
  Find<QAction>("Axes1")->trigger();
  AxesWindow* window = Find<AxesWindow>("AxesWindow1");
  // The list holds the X axis' points first.
  const int row = axis == Axis::X ? index : int(session().Axes.Points(Axis::X).size()) + index;
  window->Points->setCurrentCell(row, 0);
  window->DeleteButton->click();
}

void FormTest::DropFile(const std::string& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &enter);
  ASSERT_TRUE(enter.isAccepted()) << "the drag was refused";
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &drop);
  ASSERT_TRUE(drop.isAccepted());
  // Runs what the drop left to the event loop, while `data` is still alive.
  QCoreApplication::processEvents();
}

std::string FormTest::CellText(int col, int row) {
  return std::string(session().Cells.Cell(col, row));
}

// The set-aside name is built from the journal's modification time in local time, so call this
// while the journal still lies there unchanged.
std::string FormTest::RestoreQuestion(const std::string& table, std::size_t changes,
                                      Language language, JournalPlace place) const {
  const std::string journal =
      place == JournalPlace::kBesideTable ? JournalFileName(table) : StateJournalFileName(table);
  struct stat status {};
  // A missing journal fails the test but does not stop here: the question is then built from a
  // zeroed time.
  EXPECT_EQ(::stat(journal.c_str(), &status), 0) << "no journal " << journal;
  std::tm lastChange{};
  ::localtime_r(&status.st_mtim.tv_sec, &lastChange);
  return RestoreChangesQuestion(table, changes, SetAsideJournalFileName(table, place, lastChange),
                                language);
}

// Looked up on each call, because BuildTable can replace the view and passes its name to the new
// one.
GridCells& FormTest::table() {
  return Find<TStringGrid>("StringGrid1")->Cells();
}

TBitmap& FormTest::picture() {
  return Find<TImage>("Image1")->Picture();
}

// The mask drops the top byte: 0xFF123456 gives 0x123456.
std::uint32_t FormTest::PixelAt(int x, int y) {
  return picture().Pixel(x, y) & 0xFFFFFFu;
}

}  // namespace vantrel::testing
