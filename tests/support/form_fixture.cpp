#include "support/form_fixture.h"

#include <QTest>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "support/bmp_writer.h"

namespace vantrel::testing {

// The window is destroyed before the folder; destroying it does not close it,
// so nothing is saved on the way out.
FormTest::~FormTest() {
  form_.reset();
}

void FormTest::WritePicture(int width, int height, const std::string& name) {
  WriteFile(dir_ / name, WhiteBmp24(width, height));
}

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

TForm1& FormTest::Start() {
  form_ = std::make_unique<TForm1>(dialogs_);
  return *form_;
}

TForm1& FormTest::Start(PictureSource source) {
  form_ = std::make_unique<TForm1>(dialogs_, std::move(source));
  return *form_;
}

TForm1& FormTest::StartWithRealDialogs() {
  form_ = std::make_unique<TForm1>(realDialogs_);
  return *form_;
}

void FormTest::StartShown() {
  Start();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  dialogs_.Clear();
}

std::string FormTest::CellText(int col, int row) {
  return std::string(form_->Cells().Cell(col, row));
}

std::uint32_t FormTest::PixelAt(int x, int y) {
  return form_->Picture().Pixel(x, y) & 0xFFFFFFu;
}

}  // namespace vantrel::testing
