// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawn_charts.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <random>

namespace vantrel::charts {

// Draws chart parts on a 600 by 400 picture and gives the true rows of what was drawn, so that a
// traced result can be measured against them. WhiteChart passes a painter to a callback, which
// calls the drawing helpers; what is drawn later covers what came before. The picture can then go
// through Jpeg, or through Scanned, which ends in Jpeg. PolylineRow gives the truth for marked
// lines, and Turned for curves drawn under a Turn. Callers count pixel centres at whole numbers
// but the painter has them at halves, hence the 0.5 added to curves, marked lines and grids.
QPen Pen(QColor color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
}

QPen Dashed(QColor color, double width, double on, double off) {
  QPen pen = Pen(color, width);
  // For a width of 2, 6 pixels on and 3 off become {3, 1.5}. Pen's flat caps add nothing to a
  // dash's ends, so the lengths hold.
  pen.setDashPattern({on / width, off / width});
  return pen;
}

void DrawCurve(QPainter& painter, const Curve& curve, const QPen& pen, double step) {
  auto at = [&](double x) {
    // Rows are held to -100 to 500, so a curve that shoots off never hands the painter huge
    // coordinates, and the bend this makes stays well outside the picture.
    return QPointF(x + 0.5, std::clamp(curve(x), -100.0, kHeight + 100.0) + 0.5);
  };
  QPainterPath path;
  path.moveTo(at(-5));
  for (double x = -5 + step; x < kWidth + 5; x += step) {
    path.lineTo(at(x));
  }
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

void DrawMarkedLine(QPainter& painter, const std::vector<Point>& points, const QPen& pen,
                    Marker marker, double size) {
  QPainterPath path;
  path.moveTo(points.front().x + 0.5, points.front().row + 0.5);
  for (const Point& p : points) {
    path.lineTo(p.x + 0.5, p.row + 0.5);
  }
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  // Without a pen the markers get no outline, which would make them wider than `size`.
  painter.setPen(Qt::NoPen);
  painter.setBrush(pen.color());
  for (const Point& p : points) {
    const QRectF box(p.x + 0.5 - size / 2, p.row + 0.5 - size / 2, size, size);
    if (marker == Marker::Square) {
      painter.drawRect(box);
    } else {
      painter.drawEllipse(box);
    }
  }
}

// Takes the first piece whose right end reaches x, so x must rise from point to point and there
// must be at least one point. Through (0, 10) and (10, 30), x 5 gives row 20. Left of the first
// point the first piece is carried on; right of the last, the last row is held.
double PolylineRow(const std::vector<Point>& points, double x) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (x <= points[i].x) {
      const Point& a = points[i - 1];
      const Point& b = points[i];
      return a.row + (b.row - a.row) * (x - a.x) / (b.x - a.x);
    }
  }
  return points.back().row;
}

void Grid(QPainter& painter, QColor color, int step, double width) {
  painter.setPen(Pen(color, width));
  for (int x = 0; x < kWidth; x += step) {
    // On the pixel's centre a line of width 1 fills one column; on a whole coordinate,
    // antialiasing would spread it over two.
    painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, kHeight));
  }
  for (int y = 0; y < kHeight; y += step) {
    painter.drawLine(QPointF(0, y + 0.5), QPointF(kWidth, y + 0.5));
  }
}

void Label(QPainter& painter, double x, double y, const QString& text, QColor color, bool boxed) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(14);
  painter.setFont(font);
  const QRectF box = painter.fontMetrics().boundingRect(text).adjusted(-3, -2, 3, 2);
  const QRectF placed = box.translated(x - box.center().x(), y - box.center().y());
  if (boxed) {
    painter.fillRect(placed, Qt::white);
  }
  painter.setPen(color);
  painter.drawText(placed, Qt::AlignCenter, text);
}

void Legend(QPainter& painter, double left, double top, const std::vector<LegendEntry>& entries) {
  constexpr double kRow = 22;
  const QRectF box(left, top, 120, 10 + kRow * double(entries.size()));
  painter.setPen(Pen(QColor(204, 204, 204), 1));
  painter.setBrush(QColor(255, 255, 255, 204));
  painter.drawRect(box);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(12);
  painter.setFont(font);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double y = top + 16 + kRow * double(i);
    painter.setPen(entries[i].pen);
    painter.drawLine(QPointF(left + 8, y), QPointF(left + 38, y));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(left + 46, y - 9, 70, 18), Qt::AlignVCenter | Qt::AlignLeft,
                     entries[i].name);
  }
}

QImage WhiteChart(const std::function<void(QPainter&)>& draw, bool smooth) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  // A new QImage's pixels are uninitialised, so the white has to come before any drawing.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  draw(painter);
  return image;
}

QImage Jpeg(const QImage& image, int quality) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  // A failed write fails the running test but does not stop it.
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return QImage::fromData(buffer.data(), "jpeg").convertToFormat(QImage::Format_RGB32);
}

QImage Scanned(const QImage& image, int noise, int quality) {
  // A 1-2-1 blur each way, then even noise on every channel.
  const int w = image.width();
  const int h = image.height();
  QImage blurred(w, h, QImage::Format_RGB32);
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> grain(-noise, noise);
  // Outside the picture the nearest edge pixel is repeated, so the blur needs no special case at
  // the borders.
  auto channel = [&](int x, int y, int shift) {
    return int((image.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)) >> shift) & 0xFF);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      QRgb out = 0xFF000000u;
      for (const int shift : {16, 8, 0}) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            sum += channel(x + dx, y + dy, shift) * (2 - std::abs(dx)) * (2 - std::abs(dy));
          }
        }
        // The weights add up to 16 and the 8 rounds to nearest: one black pixel on white becomes
        // 3068 / 16 = 191. The noise comes after the blur, which would otherwise smooth it away.
        const int value = std::clamp((sum + 8) / 16 + grain(random), 0, 255);
        out |= QRgb(value) << shift;
      }
      blurred.setPixel(x, y, out);
    }
  }
  return Jpeg(blurred, quality);
}

QTransform Turn(double degrees) {
  QTransform turn;
  // Qt applies the last call to a point first: the centre moves to the origin, the turn is made,
  // then the centre moves back.
  turn.translate(kWidth / 2.0, kHeight / 2.0);
  turn.rotate(degrees);
  turn.translate(-kWidth / 2.0, -kHeight / 2.0);
  return turn;
}

Curve Turned(const Curve& curve, const QTransform& turn) {
  // The drawn point of the curve at t, in pixel centres.
  auto drawn = [curve, turn](double t) {
    return turn.map(QPointF(t + 0.5, curve(t) + 0.5)) - QPointF(0.5, 0.5);
  };
  return [drawn](double x) {
    // Halves a span of 40 pixels each side until the drawn point lies at x. This needs the drawn x
    // to rise with t and the point to lie within that span: a turn of 2 degrees moves a point 200
    // rows from the centre about 7 pixels sideways.
    double lo = x - 40;
    double hi = x + 40;
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      (drawn(mid).x() < x ? lo : hi) = mid;
    }
    return drawn((lo + hi) / 2).y();
  };
}

}  // namespace vantrel::charts
