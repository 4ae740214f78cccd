// SPDX-License-Identifier: GPL-3.0-or-later
// Tesseract reads lines of print as the axes finder cuts them out: tick
// labels drawn at the size a chart prints them and scaled up, numbers with
// their signs and marks, and dates with letters.
#include "platform/ocr/tesseract_reader.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <string>

namespace vantrel {
namespace {

// `text` in a sans-serif font 40 pixels high, dark on white, framed.
GreyImage Line(const QString& text) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(40);
  QImage image(40 + 30 * int(text.size()), 80, QImage::Format_Grayscale8);
  image.fill(255);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
  }
  GreyImage line;
  line.width = image.width();
  line.height = image.height();
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    line.pixels.insert(line.pixels.end(), row, row + image.width());
  }
  return line;
}

TEST(TesseractReader, ReadsTickLabels) {
  TesseractReader reader;
  ASSERT_TRUE(reader.Ready()) << "tesseract-ocr-eng (scripts/setup.sh)";
  const std::pair<const char*, const char*> numbers[] = {
      {"0.25", "0.25"}, {"1500", "1500"}, {"-12.5", "-12.5"}, {"0", "0"}, {"7", "7"}};
  for (const auto& [drawn, read] : numbers) {
    EXPECT_EQ(reader.ReadLine(Line(QString::fromUtf8(drawn)), TextSet::Numbers), read) << drawn;
  }
  EXPECT_EQ(reader.ReadLine(Line(QStringLiteral("Mar 2024")), TextSet::Any), "Mar 2024");
  EXPECT_EQ(reader.ReadLine(Line(QString()), TextSet::Numbers), "");
}

}  // namespace
}  // namespace vantrel
