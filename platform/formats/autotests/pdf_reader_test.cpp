// SPDX-License-Identifier: GPL-3.0-or-later
// PDF pages: the page asked for at the resolution asked for, on white; the
// errors of a missing page, an encrypted, damaged or cut-off file.
#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/formats/image_readers.h"
#include "platform/formats/picture_files.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using namespace testing;

const std::vector<QRgb> kPageColors = {0xFFFF0000, 0xFF00A000, 0xFF0000FF};

// Three pages of one inch by half an inch: a coloured square in each page's
// top left quarter, the rest left blank.
std::string ThreePages() {
  return Pdf(3, QSizeF(72, 36), [](QPainter& painter, int page) {
    painter.fillRect(QRectF(0, 0, 36, 18), QColor::fromRgb(kPageColors[std::size_t(page)]));
  });
}

class PdfPage : public ::testing::Test {
 protected:
  void Write(const std::string& bytes) { WriteFile(path_, bytes); }
  std::string Outcome(int page, int dpi) {
    return testing::LoadOutcome(files_, bitmap_, path_, page, dpi);
  }

  TempDir dir_{/*enter=*/true};
  std::string path_ = "paper.pdf";
  formats::PictureFiles files_;
  TBitmap bitmap_;
};

TEST_F(PdfPage, ShowsThePageAskedForAtTheResolutionAskedFor) {
  Write(ThreePages());
  struct Case {
    int page;
    int dpi;
  };
  for (const Case c : {Case{1, 150}, Case{2, 150}, Case{3, 72}, Case{2, 300}, Case{1, 30}}) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " at " << c.dpi);
    files_.Load(bitmap_, path_, c.page, c.dpi, {});
    EXPECT_EQ(bitmap_.Width(), c.dpi);
    EXPECT_EQ(bitmap_.Height(), c.dpi / 2);
    // Inside the square its colour, outside it the white paper.
    EXPECT_EQ(bitmap_.Pixel(c.dpi / 4, c.dpi / 8), kPageColors[std::size_t(c.page - 1)]);
    EXPECT_EQ(bitmap_.Pixel(c.dpi * 3 / 4, c.dpi / 8), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap_.Pixel(c.dpi / 4, c.dpi * 3 / 8), 0xFFFFFFFFu);
  }
  EXPECT_EQ(files_.Decodes(), 5u) << "each page and resolution drawn anew";
  files_.Load(bitmap_, path_, 1, 30, {});
  EXPECT_EQ(files_.Decodes(), 5u) << "the same page again is kept";
}

// Smooth edges: a diagonal line leaves pixels between its colour and white.
TEST_F(PdfPage, IsAntialiased) {
  Write(Pdf(1, QSizeF(72, 72), [](QPainter& painter, int) {
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(0, 5), QPointF(72, 40));
  }));
  files_.Load(bitmap_, path_, 1, 150, {});
  int between = 0;
  for (int y = 0; y < bitmap_.Height(); ++y) {
    for (int x = 0; x < bitmap_.Width(); ++x) {
      const std::uint32_t v = bitmap_.Pixel(x, y) & 0xFF;
      between += v > 0x20 && v < 0xE0 ? 1 : 0;
    }
  }
  EXPECT_GT(between, 50);
}

// Locked with a user password: the keys' checks fail for the empty password.
std::string Encrypted() {
  const std::string hex32(64, 'A');
  return PdfOfObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>",
       "<< /Filter /Standard /V 1 /R 2 /O <" + hex32 + "> /U <" + hex32 + "> /P -4 >>"},
      "/Encrypt 4 0 R /ID [<0102> <0102>] ");
}

TEST_F(PdfPage, ErrorsNameTheFileAndWhatIsWrong) {
  const std::string good = ThreePages();
  struct Case {
    std::string name;
    std::string file;
    int page;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"PagePastTheEnd", good, 5,
       "paper.pdf は 3 ページです。5 ページ目は表示できません / paper.pdf has 3 pages; page 5 "
       "cannot be shown."},
      {"PageZero", good, 0,
       "paper.pdf は 3 ページです。0 ページ目は表示できません / paper.pdf has 3 pages; page 0 "
       "cannot be shown."},
      {"Encrypted", Encrypted(), 1,
       "paper.pdf は暗号化されているため表示できません / paper.pdf is encrypted and cannot be "
       "shown."},
      {"Damaged", "%PDF-1.4\nthis is no PDF body at all\n%%EOF\n", 1,
       "paper.pdf は壊れています / paper.pdf is damaged and cannot be shown."},
      {"CutShort", good.substr(0, good.size() - 8), 1, "read error"},
      {"CutInHalf", good.substr(0, good.size() / 2), 1, "read error"},
  };
  for (const Case& c : cases) {
    Write(c.file);
    EXPECT_EQ(Outcome(c.page, 150), c.outcome) << c.name;
  }
  EXPECT_EQ(bitmap_.Width(), 0) << "nothing was loaded";
}

// The name is what the user gave, folder and all.
TEST_F(PdfPage, MissingPageErrorNamesTheFileAsGiven) {
  path_ = (dir_ / "paper.pdf").string();
  Write(ThreePages());
  EXPECT_THROW(
      {
        try {
          files_.Load(bitmap_, path_, 4, 150, {});
        } catch (const EPdfPageMissing& e) {
          EXPECT_NE(e.Message().find(path_ + " has 3 pages; page 4"), std::string::npos);
          throw;
        }
      },
      EPdfPageMissing);
}

}  // namespace
}  // namespace vantrel
