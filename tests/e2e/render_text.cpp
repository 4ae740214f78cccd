// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a text in the main window's caption font, black on white, into a PPM
// file, so the end-to-end run can compare a caption on the screen with the
// glyphs the same font machinery makes of the same text.
//
// Usage: e2e_render_text TEXT OUT.ppm [X-OFFSET]   (on the display of the run
// under test). A centred caption may start between two pixels; X-OFFSET, a
// fraction of a pixel, shifts the text the same way.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vantrel {
namespace {

QImage Render(const QString& text, double xOffset) {
  // The window's font: Arial at 12 pixels, Liberation Sans standing in.
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  constexpr int kMargin = 4;
  QImage image(metrics.horizontalAdvance(text) + 2 * kMargin, metrics.height() + 2 * kMargin,
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPointF(kMargin + xOffset, kMargin + metrics.ascent()), text);
  return image;
}

bool WritePpm(const QImage& image, const char* path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "P6\n" << image.width() << ' ' << image.height() << "\n255\n";
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const char rgb[3] = {char(qRed(pixel)), char(qGreen(pixel)), char(qBlue(pixel))};
      out.write(rgb, 3);
    }
  }
  out.close();
  return bool(out);
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s TEXT OUT.ppm [X-OFFSET]\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  const double xOffset = argc == 4 ? std::atof(argv[3]) : 0.0;
  const QImage image = vantrel::Render(QString::fromUtf8(argv[1]), xOffset);
  if (!vantrel::WritePpm(image, argv[2])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
