// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of page content draws exactly as poppler-qt6's renderToImage
// draws it on white, antialiased (what the window showed before pages were
// drawn in 3 bytes a pixel): text, strokes, images scaled up, down and turned,
// with alpha, in an ICC colour space, indexed; gradients, Gouraud meshes
// (parametrised ones too), tiling patterns, soft masks, blend modes,
// knockout groups, CMYK and separation colours, a turned page. Each page is
// held against poppler-qt6 run now and against the checksum of the pixels it
// gave when the window drew pages through it.
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/formats/picture_files.h"
#include "support/bitmap_checks.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using namespace testing;

// Bytes that look like a scan: not random, not flat.
std::string ImageBytes(int width, int height, int channels) {
  std::string bytes;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // Each channel climbs at its own rate and wraps at 256, and the remainder by 17 breaks up
        // the even slope. Pixel (1, 1) gives 43, 77 and 111 for channels 0, 1 and 2. Nothing here
        // is random, so the checksums can hold from run to run.
        bytes.push_back(char((x * (37 + c * 11) + y * (5 + c * 23) + (x * y) % 17) & 0xFF));
      }
    }
  }
  return bytes;
}

// /Length counts the data alone, not the line break put before endstream. It comes from the
// string's size, so data with NUL bytes in it is measured in full.
std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A PDF of one page of 144 by 144 points, drawn by `content` with
// `resources`; `objects` are numbered from 5 on.
std::string HandPdf(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& objects, int rotate = 0) {
  // A text's place in this list is its object number: catalog 1, page tree 2, page 3, content 4.
  // One more fixed object here would shift the numbers that the pages below write out, such as "5
  // 0 R".
  std::vector<std::string> all = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] /Rotate " + std::to_string(rotate) +
          " /Resources << " + resources + " >> /Contents 4 0 R >>",
      Stream("", content)};
  all.insert(all.end(), objects.begin(), objects.end());
  return PdfOfObjects(all);
}

// High byte first, as PDF reads numbers of several bytes: 30000 is 0x7530 and gives 0x75, 0x30.
// The braces list two chars, so a zero byte is kept; `v` has to lie within 0 to 65535.
std::string Be16(int v) {
  return {char(v >> 8 & 0xFF), char(v & 0xFF)};
}

// A free-form Gouraud mesh (shading type 4) of two triangles over the page;
// each vertex a flag, x and y in 16 bits, then its colour or parameter.
std::string GouraudMesh(const std::string& head, const std::vector<std::string>& colors) {
  // The corners in points on the 144 point page; the fourth belongs to the second triangle only.
  const int xs[] = {10, 134, 20, 130};
  const int ys[] = {10, 30, 134, 120};
  std::string data;
  for (int v : {0, 1, 2}) {
    // Flag 0 starts a new triangle, whose next two vertices carry a flag as well. Coordinates are
    // scaled so that 65535 stands for 144, which the callers' /Decode turns back: 10 becomes 4551.
    // The flag is built by count because a "\0" literal would make an empty string.
    data += std::string(1, '\0') + Be16(xs[v] * 65535 / 144) + Be16(ys[v] * 65535 / 144) +
            colors[std::size_t(v)];
  }
  // Flag 2 takes over the first and the last vertex of the triangle before, so the second triangle
  // has corners 0, 2 and 3 and lies partly over the first.
  data += std::string(1, '\2') + Be16(xs[3] * 65535 / 144) + Be16(ys[3] * 65535 / 144) + colors[3];
  // These two widths describe the bytes written above and have to change with them; the colour's
  // width and the /Decode ranges come from the caller in `head`.
  return Stream(head + " /BitsPerCoordinate 16 /BitsPerFlag 8", data);
}

// `pdf` is a function so that a page is built when its test runs, not when the list of cases is
// made. `name` becomes part of the test's name and of the key in kGolden, so it has to be unique
// and hold only letters, digits and underscores.
struct PageCase {
  std::string name;
  std::function<std::string()> pdf;
};

// A page added here needs two entries in kGolden, one for each resolution. Changing what a page
// draws changes its checksums too.
std::vector<PageCase> Pages() {
  // Taken out as raw bytes and captured by value, since this local is gone by the time a page is
  // built.
  const std::string adobeRgb = QColorSpace(QColorSpace::AdobeRgb).iccProfile().toStdString();
  return {
      {"TextAndStrokes",
       [] {
         return Pdf(1, QSizeF(144, 144), [](QPainter& p, int) {
           p.setRenderHint(QPainter::Antialiasing);
           // The glyphs' shapes go into the checksums, so another font put in place of this one
           // would make them fail.
           QFont font("Liberation Sans");
           for (int size : {5, 9, 17}) {
             font.setPixelSize(size);
             p.setFont(font);
             p.drawText(QPointF(4, 10 + size * 2), "Response 12.5 mV");
           }
           p.save();
           p.translate(120, 130);
           p.rotate(-63);
           p.drawText(QPointF(0, 0), "rotated axis");
           p.restore();
           p.setPen(QPen(Qt::darkBlue, 0.7, Qt::DashDotLine));
           p.drawLine(QPointF(3, 140), QPointF(141, 60));
           p.setPen(QPen(QColor(200, 30, 40), 3.3, Qt::SolidLine, Qt::RoundCap));
           QPainterPath curve;
           curve.moveTo(10, 100);
           curve.cubicTo(40, 20, 90, 160, 140, 80);
           p.drawPath(curve);
           p.setPen(Qt::NoPen);
           p.setBrush(QColor(20, 160, 90));
           QPainterPath star;
           // The star's corners lie 144 degrees apart, so its sides cross each other; with this
           // rule the five-sided middle stays unfilled.
           star.setFillRule(Qt::OddEvenFill);
           for (int k = 0; k < 5; ++k) {
             const double a = k * 4 * 3.14159265 / 5;
             const QPointF at(100 + 25 * std::sin(a), 100 - 25 * std::cos(a));
             k == 0 ? star.moveTo(at) : star.lineTo(at);
           }
           p.drawPath(star);
         });
       }},
      {"ImagesGradientsOpacityClip",
       [] {
         return Pdf(1, QSizeF(144, 144), [](QPainter& p, int) {
           p.setRenderHint(QPainter::Antialiasing);
           QImage small(12, 9, QImage::Format_ARGB32);
           for (int y = 0; y < small.height(); ++y) {
             for (int x = 0; x < small.width(); ++x) {
               // All four values stay within a byte unmasked: alpha runs from 40 at the top left
               // to 40 + 11 * 8 * 2 = 216 at the bottom right.
               small.setPixel(x, y, qRgba(x * 20, y * 28, 255 - x * 9, 40 + x * y * 2));
             }
           }
           p.drawImage(QRectF(4, 4, 70, 55), small);  // scaled up, with alpha
           QImage large(300, 200, QImage::Format_RGB32);
           for (int y = 0; y < large.height(); ++y) {
             for (int x = 0; x < large.width(); ++x) {
               // The exclusive or changes from pixel to pixel, so scaling 300 by 200 down to 60 by
               // 40 has to blend unlike neighbours, five to one each way.
               large.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
             }
           }
           p.drawImage(QRectF(80, 4, 60, 40), large);  // scaled down
           p.save();
           p.translate(30, 120);
           p.rotate(23);
           p.drawImage(QRectF(0, 0, 40, 25), large);  // turned
           p.restore();
           QLinearGradient linear(0, 60, 144, 90);
           linear.setColorAt(0, Qt::yellow);
           linear.setColorAt(1, QColor(10, 20, 200));
           p.fillRect(QRectF(4, 62, 136, 20), linear);
           QRadialGradient radial(110, 110, 30);
           radial.setColorAt(0, Qt::white);
           radial.setColorAt(1, Qt::darkRed);
           // The ellipse reaches from 65 to 145 across and from 82 to 142 down, so this clip cuts
           // it on all four sides.
           p.setClipRect(QRectF(70, 85, 70, 55));
           p.setBrush(radial);
           p.setOpacity(0.6);
           p.drawEllipse(QPointF(105, 112), 40, 30);
         });
       }},
      {"IccAndIndexedImages",
       [=] {
         // The objects count from 5: the profile is 5, then come the images 6, 7 and 8. The 16 by
         // 16 and 8 by 8 images are scaled up to 60 by 60 points, the 400 by 150 one down to 130
         // by 60. The indexed image packs four pixels into a byte, hence two bytes a row, and its
         // four colours cover every value that 2 bits can take.
         return HandPdf(
             "q 60 0 0 60 6 78 cm /Icc Do Q q 60 0 0 60 78 78 cm /Pal Do Q "
             "q 130 0 0 60 6 6 cm /IccBig Do Q",
             "/XObject << /Icc 6 0 R /Pal 7 0 R /IccBig 8 0 R >>",
             {Stream("/N 3 /Alternate /DeviceRGB", adobeRgb),
              Stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 "
                     "/ColorSpace [/ICCBased 5 0 R] /BitsPerComponent 8",
                     ImageBytes(16, 16, 3)),
              Stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace "
                     "[/Indexed /DeviceRGB 3 <FF0000 00A000 2040C0 F0F0F0>] "
                     "/BitsPerComponent 2",
                     ImageBytes(2, 8, 1)),
              Stream("/Type /XObject /Subtype /Image /Width 400 /Height 150 "
                     "/ColorSpace [/ICCBased 5 0 R] /BitsPerComponent 8",
                     ImageBytes(400, 150, 3))});
       }},
      {"SoftMaskAndBlendModes",
       [] {
         // The red bar is drawn through the soft mask, whose brightness runs from black at the
         // left edge to white at the right, so the bar fades in. The blue square from 10 to 70 is
         // what the blend modes work on.
         std::string content =
             "q /Mask gs 1 0 0 rg 10 10 124 50 re f Q "
             "0.1 0.5 0.9 rg 10 70 60 60 re f ";
         const char* modes[] = {"Multiply",   "Screen",     "Hue",        "Color",
                                "Difference", "Luminosity", "Saturation", "Overlay"};
         for (int i = 0; i < 8; ++i) {
           // The bars are 20 wide and 14 apart, so neighbours overlap by 6. The first three lie
           // wholly on the blue square, the fourth straddles its edge at 70, and the rest meet
           // only paper and the bar before; reordering the modes therefore changes the picture.
           content += "q /B" + std::to_string(i) + " gs 0.9 0.6 0.1 rg " +
                      std::to_string(20 + i * 14) + " 80 20 45 re f Q ";
         }
         std::string states = "/Mask << /SMask << /Type /Mask /S /Luminosity /G 5 0 R >> >> ";
         for (int i = 0; i < 8; ++i) {
           // The names /B0 to /B7 have to match those the content selects.
           states += "/B" + std::to_string(i) + " << /BM /" + modes[i] + " /ca 0.8 >> ";
         }
         // Object 5 is the mask's group, which does nothing but paint object 6, the shading from
         // black to white.
         return HandPdf(content, "/ExtGState << " + states + " >>",
                        {Stream("/Type /XObject /Subtype /Form /BBox [0 0 144 144] /Group << /S "
                                "/Transparency /CS /DeviceRGB >> /Resources << /Shading << /S 6 0 "
                                "R >> >>",
                                "/S sh"),
                         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 144 0] /Function "
                         "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>"});
       }},
      {"GouraudMeshAndShadings",
       [] {
         // Each q and Q pair confines its clip, so the axial shading stays in the lower left
         // quarter and the radial one in the upper right. The radial one is not extended, so what
         // lies outside its circles keeps what was there before.
         return HandPdf(
             "/Mesh sh q 0 0 72 72 re W n /Axial sh Q q 72 72 72 72 re W n /Radial sh Q",
             "/Shading << /Mesh 5 0 R /Axial 6 0 R /Radial 7 0 R >>",
             {GouraudMesh("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                          "/Decode [0 144 0 144 0 1 0 1 0 1]",
                          {"\xFF\x00\x00", "\x00\xFF\x00", "\x00\x00\xFF", "\xFF\xFF\x00"}),
              "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 72 72] /Extend "
              "[true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.2 0] "
              "/C1 [0 0.3 1] /N 1.7 >> >>",
              "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [108 108 2 100 100 "
              "40] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.5 0 "
              "0.4] /N 1 >> >>"});
       }},
      // Colours from a function, one of them outside 0 to 1 with no range to
      // clip it: Splash's RGB8 mode would take it as it comes.
      {"ParametrisedGouraudMesh",
       [] {
         // Each vertex carries one 16-bit parameter in place of a colour. Along the function green
         // falls below 0 past 0.4 and red rises above 1 past about 0.71; the vertex of 50000, a
         // parameter of about 0.76, has both.
         return HandPdf("/Mesh sh", "/Shading << /Mesh 5 0 R >>",
                        {GouraudMesh("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerComponent 16 "
                                     "/Decode [0 144 0 144 0 1] /Function << /FunctionType 2 "
                                     "/Domain [0 1] /C0 [0 0.2 1] /C1 [1.4 -0.3 0] /N 1 >>",
                                     {Be16(0), Be16(30000), Be16(65535), Be16(50000)})});
       }},
      {"TilingPatternKnockoutAndCmyk",
       [] {
         // The pattern's 9 point cells do not go evenly into the 66 point square, so some are cut.
         // In the knockout group the red square replaces the blue one where they overlap, so there
         // half-opaque red lies on the page and not on blue. The separation's tint of 0.6 comes to
         // 0.06, 0.48, 0.18 and 0 in CMYK.
         return HandPdf(
             "/Pattern cs /P scn 4 4 66 66 re f /Knock Do "
             "0.7 0.1 0.2 0.05 k 4 76 30 30 re f /Sep cs 0.6 scn 40 76 30 30 re f "
             "0.3 0.9 0 0 K 4 w 80 80 m 140 140 l S",
             "/Pattern << /P 5 0 R >> /XObject << /Knock 6 0 R >> /ColorSpace << /Sep [/Separation "
             "/Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.1 0.8 0.3 "
             "0] /N 1 >>] >>",
             {Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 9 9] /XStep 9 /YStep 9 "
                     "/Resources << >>",
                     "0 0.4 0.8 rg 1 1 5 5 re f 1 0 0 RG 0.5 w 0 9 m 9 0 l S"),
              Stream("/Type /XObject /Subtype /Form /BBox [0 0 144 144] /Group << /S /Transparency "
                     "/K true /I true >> /Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
                     "/H gs 0 0 1 rg 80 4 40 40 re f 1 0 0 rg 100 20 40 40 re f")});
       }},
      {"TurnedPage",
       [] {
         // Helvetica is named but not embedded, so the glyphs come from whatever font the renderer
         // finds for it. The content is written as for an upright page; the last argument alone
         // turns it.
         return HandPdf(
             "BT /F 14 Tf 10 60 Td (Page turned 90 degrees) Tj ET 0 0 1 RG 2 w 10 10 m "
             "130 40 l S",
             "/Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>", {}, 90);
       }},
  };
}

// Lets gtest print a failing case by its name instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PageCase& c) {
  return out << c.name;
}

// What the window showed: poppler-qt6's page, as its reader drew it.
std::vector<std::uint32_t> AsQt6DrewIt(const std::string& bytes, int dpi) {
  const std::unique_ptr<Poppler::Document> document =
      Poppler::Document::loadFromData(QByteArray::fromStdString(bytes));
  // ADD_FAILURE, because the ASSERT macros return nothing and cannot be used in a function with a
  // result. The empty list then fails the caller's comparison as well.
  if (!document) {
    ADD_FAILURE() << "poppler-qt6 cannot read the page";
    return {};
  }
  document->setPaperColor(Qt::white);
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  // Poppler counts pages from 0. The 144 points come out as 144 pixels at 72 dpi and as 300 at
  // 150.
  return PixelsOfImage(document->page(0)->renderToImage(dpi, dpi));
}

// The checksum of each page at each resolution as poppler-qt6 drew it for
// the window.
const std::map<std::string, std::uint32_t> kGolden = {
    {"GouraudMeshAndShadings@150", 0x09567317},
    {"GouraudMeshAndShadings@72", 0xC60F0DED},
    {"IccAndIndexedImages@150", 0xE53B665B},
    {"IccAndIndexedImages@72", 0x8A7F3F02},
    {"ImagesGradientsOpacityClip@150", 0x0F6DA99D},
    {"ImagesGradientsOpacityClip@72", 0xF211CD32},
    {"ParametrisedGouraudMesh@150", 0xF81DC831},
    {"ParametrisedGouraudMesh@72", 0x739D5870},
    {"SoftMaskAndBlendModes@150", 0x1A3E96BD},
    {"SoftMaskAndBlendModes@72", 0x3AB6295C},
    {"TextAndStrokes@150", 0xA241B8C3},
    {"TextAndStrokes@72", 0x047B078E},
    {"TilingPatternKnockoutAndCmyk@150", 0xA4906977},
    {"TilingPatternKnockoutAndCmyk@72", 0x777D2DF0},
    {"TurnedPage@150", 0x987DD12D},
    {"TurnedPage@72", 0x7E44EF51},
};

// gtest makes a new fixture object for each page, so no test shares dir_ with another.
class PdfDrawing : public ::testing::TestWithParam<PageCase> {
 protected:
  TempDir dir_;
};

// The two checks tell different things. The comparison shows whether both ways of drawing agree
// now; the checksum shows whether they have moved together, as a changed library or font could
// make them, which the comparison alone would miss.
TEST_P(PdfDrawing, DrawsAsPopplerQt6Drew) {
  // Built once, so that both readers get the same bytes at both resolutions.
  const std::string bytes = GetParam().pdf();
  const std::string path = (dir_ / "page.pdf").string();
  WriteFile(path, bytes);
  for (int dpi : {72, 150}) {
    SCOPED_TRACE(::testing::Message() << dpi << " dpi");
    // A new reader and bitmap each time, so that nothing from the 72 dpi drawing can carry over
    // into the one at 150.
    formats::PictureFiles files;
    TBitmap bitmap;
    files.Load(bitmap, path, 1, dpi, {});
    const std::vector<std::uint32_t> pixels = PixelsOf(bitmap);
    // EXPECT lets the test go on, so that a mismatch here is reported together with the checksum's
    // result.
    EXPECT_EQ(pixels, AsQt6DrewIt(bytes, dpi));
    const std::uint32_t sum = PixelChecksum(pixels);
    const auto golden = kGolden.find(GetParam().name + "@" + std::to_string(dpi));
    // ASSERT, since the next line reads through the iterator. A key such as "TurnedPage@72" that
    // is not in the table ends the test here.
    ASSERT_NE(golden, kGolden.end());
    // The sum is printed in hexadecimal, as the table writes it.
    EXPECT_EQ(sum, golden->second) << std::hex << "0x" << sum;
  }
}

// The case's name takes the place of gtest's running number, which gives names such as
// Pages/PdfDrawing.DrawsAsPopplerQt6Drew/TurnedPage.
INSTANTIATE_TEST_SUITE_P(Pages, PdfDrawing, ::testing::ValuesIn(Pages()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel
