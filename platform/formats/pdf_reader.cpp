// SPDX-License-Identifier: GPL-3.0-or-later
// PDF pages through Poppler's Splash renderer: one page drawn on white,
// antialiased, as poppler-qt6's Page::renderToImage draws it (the same
// SplashOutputDev settings and page call), but in 3 bytes a pixel instead of
// 4. Splash keeps an alpha byte a pixel beside the page while it draws, so
// poppler-qt6's page peaked at 5 bytes a pixel, 1.25 times the picture before
// anything else; this one peaks at 4, and the page then grows in place into
// the picture's 0xFFRRGGBB pixels. Splash's last step, laying the drawing on
// its white paper by its alpha, is done here with the same arithmetic 16
// pixels a step (page_pixels.h), before the alpha goes.
//
// Splash's RGB8 mode draws exactly what its XBGR8 mode (poppler-qt6's) does,
// a fourth byte aside: each of its steps treats the two alike (pipes, blends,
// images and their ICC transforms, soft masks, groups, patterns), except a
// parametrised Gouraud shading in DeviceRGB, whose colours RGB8 takes from
// the shading's function unclipped. A page that holds one (rare: gradient
// meshes by function) is drawn by poppler-qt6 itself, at its cost.
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <goo/gfile.h>
#include <poppler-qt6.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>
#include <unistd.h>

#include <QColor>
#include <QDebug>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/formats/image_readers.h"
#include "platform/formats/page_pixels.h"
#include "platform/formats/picture_files.h"

namespace vantrel::formats {

namespace {

// Poppler's complaints about a file, where poppler-qt6 sends them.
void PopplerError(ErrorCategory, Goffset position, const char* message) {
  QString text =
      position >= 0 ? QStringLiteral("Error (%1): ").arg(position) : QStringLiteral("Error: ");
  qDebug() << text + QString::fromLatin1(message);
}

// A document over a descriptor of its own, with Poppler's globals while it
// lives (as each poppler-qt6 document holds them).
class Document {
 public:
  explicit Document(int fd) : params_(PopplerError) {
    const int own = ::dup(fd);
    if (own < 0) {
      throw EReadError();
    }
    file_ = GooFile::open(own);
    if (!file_) {
      ::close(own);
      throw EReadError();
    }
    doc_ = std::make_unique<PDFDoc>(
        new FileStream(file_.get(), 0, false, file_->size(), Object(objNull)));
  }

  PDFDoc& Doc() { return *doc_; }

 private:
  GlobalParamsIniter params_;
  std::unique_ptr<GooFile> file_;
  std::unique_ptr<PDFDoc> doc_;  // after file_, which it reads: goes first
};

class PageOutput : public SplashOutputDev {
 public:
  using SplashOutputDev::SplashOutputDev;

  bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override {
    if (shading->isParameterized() && shading->getColorSpace()->getMode() == csDeviceRGB) {
      divergent_ = true;
    }
    return SplashOutputDev::gouraudTriangleShadedFill(state, shading);
  }

  // Splash lays the page on its paper here, a byte at a time; Render lays it
  // with LayOnWhitePaper, the same bytes 16 pixels a step.
  void endPage() override {}

  // The page holds what RGB8 draws otherwise than XBGR8.
  bool Divergent() const { return divergent_; }
  static bool Stop(void* output) { return static_cast<const PageOutput*>(output)->Divergent(); }

 private:
  bool divergent_ = false;
};

// The page's pixels, 3 bytes a pixel (R, G, B), rows one after the other,
// allocated with malloc; none when the page is to be drawn as poppler-qt6
// draws it.
struct RgbPage {
  unsigned char* data = nullptr;
  int width = 0;
  int height = 0;
  bool divergent = false;
};

RgbPage Render(PDFDoc& doc, int page, int dpi) {
  SplashColor paper = {255, 255, 255};  // the paper LayOnWhitePaper lays the page on
  PageOutput output(splashModeRGB8, 1, false, paper, true, splashThinLineDefault, false);
  output.setFontAntialias(true);
  output.setVectorAntialias(true);
  output.setFreeTypeHinting(false, false);
  output.startDoc(&doc);
  doc.displayPageSlice(&output, page, dpi, dpi, 0, false, true, false, -1, -1, -1, -1,
                       PageOutput::Stop, &output, nullptr, nullptr, true);
  SplashBitmap* bitmap = output.getBitmap();
  RgbPage rgb{nullptr, bitmap->getWidth(), bitmap->getHeight(), output.Divergent()};
  if (!rgb.divergent && bitmap->getRowSize() == rgb.width * 3 && bitmap->getAlphaPtr() != nullptr) {
    LayOnWhitePaper(bitmap->getDataPtr(), bitmap->getAlphaPtr(),
                    std::size_t(rgb.width) * std::size_t(rgb.height));
    rgb.data = bitmap->takeData();
  }
  return rgb;  // the drawing's alpha and the rest go with `output`
}

// The page as poppler-qt6 draws it, at 5 bytes a pixel while it draws.
QImage RenderAsQt6Does(int fd, std::string_view fileName, int page, int dpi) {
  QFile file;
  const int own = ::dup(fd);
  if (own < 0 || !file.open(own, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    if (own >= 0) {
      ::close(own);
    }
    throw EReadError();
  }
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&file);
  const std::unique_ptr<Poppler::Page> shown = document ? document->page(page - 1) : nullptr;
  if (!shown) {
    throw EPdfDamaged(fileName);
  }
  document->setPaperColor(Qt::white);
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  QImage image = shown->renderToImage(dpi, dpi);
  if (image.isNull()) {
    throw EPdfDamaged(fileName);
  }
  return Opaque(std::move(image));
}

void FreeBuffer(void* data) {
  std::free(data);
}

// The page grown in place into 0xFFRRGGBB pixels: from the last row back,
// each lands at or past the bytes it was read from.
QImage Picture(RgbPage rgb) {
  const std::size_t pixels = std::size_t(rgb.width) * std::size_t(rgb.height);
  auto* data = static_cast<unsigned char*>(std::realloc(rgb.data, pixels * 4));
  if (data == nullptr) {
    std::free(rgb.data);
    throw std::bad_alloc();
  }
  auto* out = reinterpret_cast<std::uint32_t*>(data);
  const std::size_t width = std::size_t(rgb.width);
  std::vector<unsigned char> first(width * 3 + 1);
  for (std::size_t y = std::size_t(rgb.height); y-- > 0;) {
    // From the fifth row on a row's pixels lie wholly past its own bytes.
    const unsigned char* from = data + y * width * 3;
    if (y < 4) {
      std::memcpy(first.data(), from, width * 3);
      from = first.data();
    }
    RgbToPixels(from, out + y * width, width);
  }
  QImage image(data, rgb.width, rgb.height, qsizetype(rgb.width) * 4, QImage::Format_RGB32,
               FreeBuffer, data);
  if (image.isNull()) {
    std::free(data);
  }
  return image;
}

}  // namespace

QImage ReadPdfPage(int fd, std::string_view fileName, int page, int dpi) {
  RgbPage rgb;
  {
    Document document(fd);
    PDFDoc& doc = document.Doc();
    if (!doc.isOk()) {
      if (doc.getErrorCode() == errEncrypted) {
        throw EPdfEncrypted(fileName);
      }
      throw EPdfDamaged(fileName);
    }
    const int pages = doc.getNumPages();
    if (pages <= 0) {
      throw EPdfDamaged(fileName);
    }
    if (page < 1 || page > pages) {
      throw EPdfPageMissing(fileName, pages, page);
    }
    Page* shown = doc.getPage(page);
    if (shown == nullptr) {
      throw EPdfDamaged(fileName);
    }
    dpi = std::clamp(dpi, kMinPdfDpi, kMaxPdfDpi);
    // The page's size in points (1/72 inch), turned as it is shown, gives
    // its pixels before any are drawn.
    const bool turned = shown->getRotate() == 90 || shown->getRotate() == 270;
    const double points[2] = {shown->getCropWidth(), shown->getCropHeight()};
    const double width = std::ceil(points[turned ? 1 : 0] * dpi / 72.0);
    const double height = std::ceil(points[turned ? 0 : 1] * dpi / 72.0);
    if (!(width * height <= double(TBitmap::kMaxPixels))) {
      ErrorReason reason = TooLarge(std::int64_t(std::min(width, 1e9)),
                                    std::int64_t(std::min(height, 1e9)), TBitmap::kMaxPixels);
      reason.kind = PictureKind::Pdf;  // a page can be drawn at a lower resolution
      throw EInvalidGraphic(std::move(reason));
    }
    rgb = Render(doc, page, dpi);
  }
  if (rgb.divergent) {
    return RenderAsQt6Does(fd, fileName, page, dpi);
  }
  if (rgb.data == nullptr) {
    throw EPdfDamaged(fileName);
  }
  return Picture(rgb);
}

int PdfPageCount(const std::string& fileName) {
  std::unique_ptr<GooFile> file = GooFile::open(fileName);
  if (!file) {
    return 0;
  }
  const GlobalParamsIniter params(PopplerError);
  PDFDoc doc(new FileStream(file.get(), 0, false, file->size(), Object(objNull)));
  return doc.isOk() ? std::max(0, doc.getNumPages()) : 0;
}

}  // namespace vantrel::formats
