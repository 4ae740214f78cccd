// SPDX-License-Identifier: GPL-3.0-or-later
// Charts drawn with Qt's painter for the tracer's accuracy table: curves known
// as functions, the marks real charts carry around them (grids, labels,
// legends, markers, frames), and the ways a chart reaches the user (a JPEG, a
// scan).
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QString>
#include <QTransform>
#include <functional>
#include <vector>

class QPainter;

namespace vantrel::charts {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

// A curve as the row of its centre line at x (rows counted from the top, pixel
// centres at whole numbers).
using Curve = std::function<double(double)>;

QPen Pen(QColor color, double width);
// A dash pattern in pixels (Qt counts it in pen widths).
QPen Dashed(QColor color, double width, double on, double off);

// The curve from beyond both edges, so that no end of the stroke lies in the
// picture, as straight pieces `step` pixels wide; rows far outside the picture
// are held there.
void DrawCurve(QPainter& painter, const Curve& curve, const QPen& pen, double step = 1);

// Straight lines through the points, each point marked with a filled square
// or circle of `marker` pixels across, in the line's colour.
enum class Marker { Square, Circle };
struct Point {
  double x;
  double row;
};
void DrawMarkedLine(QPainter& painter, const std::vector<Point>& points, const QPen& pen,
                    Marker marker, double size);
// The row of the straight lines through the points at x.
double PolylineRow(const std::vector<Point>& points, double x);

// Lines every `step` pixels from 0 in both directions.
void Grid(QPainter& painter, QColor color, int step, double width = 1);

// Text centred on (x, y); with `boxed`, over a white box that hides what is
// under it.
void Label(QPainter& painter, double x, double y, const QString& text, QColor color,
           bool boxed = true);

// A legend box as plotting libraries draw one: a white fill at 80% opacity, a
// grey frame, and for each entry a sample line of its pen and its name.
struct LegendEntry {
  QPen pen;
  QString name;
};
void Legend(QPainter& painter, double left, double top, const std::vector<LegendEntry>& entries);

// A white picture with `draw` on it, antialiased or not.
QImage WhiteChart(const std::function<void(QPainter&)>& draw, bool smooth);

QImage Jpeg(const QImage& image, int quality);

// As a scanner gives a printed chart back: blurred by about a pixel, with
// noise (a fixed seed), saved as a JPEG.
QImage Scanned(const QImage& image, int noise, int quality);

// The turn of a crooked scan: `degrees` about the picture's centre.
QTransform Turn(double degrees);
// A curve drawn through `turn`, as a row at x of the turned picture.
Curve Turned(const Curve& curve, const QTransform& turn);

}  // namespace vantrel::charts
