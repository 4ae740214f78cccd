// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot_window.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Ten colours a reader tells apart, none of them the picture's red guides'.
constexpr QRgb kLineColours[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0x9467bd, 0x8c564b,
                                 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf, 0x000080};
// Above this many points, lines and marks are drawn without antialiasing:
// the plot of a whole traced sheet stays quick to open.
constexpr std::size_t kSmoothPoints = 20000;
// The side of a point's square mark in pixels, and half the side of a set's cross. The clip round
// the frame is widened by the same amount.
constexpr int kMark = 4;

// The axis' own text for the tick where it has one. tickTexts may be shorter than ticks, so the
// index is checked first and the number itself is written otherwise.
QString TickText(const PlotAxis& axis, std::size_t i) {
  return QString::fromStdString(i < axis.tickTexts.size() ? axis.tickTexts[i]
                                                          : ShortestText(axis.ticks[i]));
}

// Maps an axis' values onto [from, to] screen pixels.
struct Mapping {
  bool log;
  double low;
  double high;
  double from;
  double to;
  // On a logarithmic axis low and high are already exponents, so only the value is converted here.
  // An axis from 1 to 1000 on pixels 70 to 370 puts 10 at 70 + (1 - 0) * 300 / 3 = 170. High must
  // differ from low, and a logarithmic value must be above 0.
  double operator()(double value) const {
    const double v = log ? std::log10(value) : value;
    return from + (v - low) * (to - from) / (high - low);
  }
};

// `from` may be larger than `to`: the Y axis passes the frame's bottom first, so larger values
// land higher on the screen.
Mapping MapAxis(const PlotAxis& axis, double from, double to) {
  const bool log = axis.scale == AxisScale::Logarithmic;
  return {log, log ? std::log10(axis.low) : axis.low, log ? std::log10(axis.high) : axis.high, from,
          to};
}

class PlotCanvas : public QWidget {
 public:
  // Keeps references, not copies: the plot and the language must outlive the canvas, and a change
  // to either shows at the next repaint.
  PlotCanvas(QWidget* parent, const PlotData& plot, const Language& language)
      : QWidget(parent), plot_(plot), language_(language) {
    setMinimumSize(320, 240);
    setAutoFillBackground(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintPlot(painter, rect(), plot_, language_);
  }

 private:
  const PlotData& plot_;
  const Language& language_;
};

// The line's own colour where it has one (the curve's, as traced), else the
// plot's by its place.
QColor LineColour(const ChartLine& line, std::size_t index) {
  // The place wraps round after ten colours: the eleventh line (index 10) gets the first colour
  // again.
  return line.color ? QColor::fromRgb(QRgb(*line.color))
                    : QColor::fromRgb(kLineColours[index % std::size(kLineColours)]);
}

}  // namespace

// Used for the window and for saved files alike. Later steps cover earlier ones, so the order is
// background, grid and ticks, frame, lines with marks, sets, then the labels. The painter's state
// is saved first and given back on both ways out.
void PaintPlot(QPainter& painter, const QRect& area, const PlotData& plot, Language language) {
  painter.save();
  painter.fillRect(area, Qt::white);
  const QFontMetrics metrics(painter.font());
  int labelWidth = 0;
  for (const ChartLine& line : plot.lines) {
    labelWidth =
        std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(line.Title())));
  }
  // The 30 pixels beside the widest title hold the gap to the frame (10), the colour sample (14)
  // and the space after it (4). Long titles take at most a quarter of the width.
  const int legend = std::min(labelWidth + 30, area.width() / 4);
  // The margins hold the Y tick values on the left and the X tick values and axis name below. An
  // area of 800 by 600 with a label column of 130 leaves a frame of 588 by 552.
  const QRect frame = area.adjusted(70, 12, -12 - legend, -36);
  // Too little room for a plot: the area stays white.
  if (frame.width() < 10 || frame.height() < 10) {
    painter.restore();
    return;
  }
  const Mapping mapX = MapAxis(plot.x, frame.left(), frame.right());
  const Mapping mapY = MapAxis(plot.y, frame.bottom(), frame.top());
  const QColor tickLine(225, 225, 225);
  painter.setPen(Qt::black);
  for (std::size_t i = 0; i < plot.x.ticks.size(); ++i) {
    const double tick = plot.x.ticks[i];
    const double x = mapX(tick);
    painter.setPen(tickLine);
    painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    painter.setPen(Qt::black);
    painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() + 4));
    const QString text = TickText(plot.x, i);
    // The box is centred on the tick, 70 pixels to each side, so the centred text stands under its
    // tick mark.
    painter.drawText(QRectF(x - 70, frame.bottom() + 5, 140, metrics.height()), Qt::AlignHCenter,
                     text);
  }
  for (std::size_t i = 0; i < plot.y.ticks.size(); ++i) {
    const double tick = plot.y.ticks[i];
    const double y = mapY(tick);
    painter.setPen(tickLine);
    painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    painter.setPen(Qt::black);
    painter.drawLine(QPointF(frame.left() - 4, y), QPointF(frame.left(), y));
    painter.drawText(QRectF(area.left(), y - metrics.height() / 2.0, frame.left() - area.left() - 6,
                            metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, TickText(plot.y, i));
  }
  painter.setPen(Qt::black);
  painter.drawRect(frame);
  painter.drawText(
      QRectF(frame.left(), frame.bottom() + 5 + metrics.height(), frame.width(), metrics.height()),
      Qt::AlignHCenter, QStringLiteral("X"));
  painter.drawText(QRectF(area.left() + 2, frame.top(), 14, frame.height()), Qt::AlignCenter,
                   QStringLiteral("Y"));

  const bool smooth = plot.PointCount() <= kSmoothPoints;
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  // Widened by a mark's size, so that the mark of a point lying on the frame is not cut in half.
  painter.setClipRect(frame.adjusted(-kMark, -kMark, kMark, kMark));
  std::vector<QPointF> run;
  std::vector<QRectF> marks;
  std::vector<QRect> pixelMarks;  // without antialiasing: whole pixels fill fastest
  for (std::size_t i = 0; i < plot.lines.size(); ++i) {
    const ChartLine& line = plot.lines[i];
    const QColor colour = LineColour(line, i);
    QPen pen(colour, smooth ? 1.5 : 1.0);
    painter.setPen(pen);
    marks.clear();
    pixelMarks.clear();
    // Draws the stroke gathered so far and starts an empty one. A single point gives no line but
    // still gets its mark.
    const auto flush = [&painter, &run] {
      if (run.size() > 1) {
        painter.drawPolyline(run.data(), static_cast<int>(run.size()));
      }
      run.clear();
    };
    for (const ChartPoint& p : line.points) {
      const QPointF at(mapX(p.x), mapY(p.y));
      // A point not joined to the one before it ends that stroke, which leaves a gap in the line.
      if (!p.joined) {
        flush();
      }
      run.push_back(at);
      if (smooth) {
        marks.emplace_back(at.x() - kMark / 2.0, at.y() - kMark / 2.0, kMark, kMark);
      } else {
        const QRect mark(int(std::lround(at.x())) - kMark / 2, int(std::lround(at.y())) - kMark / 2,
                         kMark, kMark);
        // Dense lines put many marks on one spot: each is filled once.
        if (pixelMarks.empty() || pixelMarks.back() != mark) {
          pixelMarks.push_back(mark);
        }
      }
    }
    // The last stroke has no break after it, so it is drawn here.
    flush();
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    // One of the two mark lists is empty, depending on `smooth`.
    painter.drawRects(marks.data(), static_cast<int>(marks.size()));
    for (const QRect& mark : pixelMarks) {
      painter.fillRect(mark, colour);
    }
    painter.setBrush(Qt::NoBrush);
  }
  // The points layer's sets: crosses in each set's colour.
  for (const ChartSet& set : plot.sets) {
    QPen pen(QColor::fromRgb(set.color), 1.5);
    painter.setPen(pen);
    for (const ChartPoint& p : set.points) {
      const QPointF at(mapX(p.x), mapY(p.y));
      painter.drawLine(at + QPointF(-kMark, -kMark), at + QPointF(kMark, kMark));
      painter.drawLine(at + QPointF(-kMark, kMark), at + QPointF(kMark, -kMark));
    }
  }
  // The labels lie to the right of the frame, where the clip would hide them.
  painter.setClipping(false);
  painter.setRenderHint(QPainter::Antialiasing, false);

  // The labels down the right side, as many as fit.
  const int row = metrics.height() + 2;
  int y = frame.top();
  const int left = frame.right() + 10;
  if (plot.PointCount() == 0) {
    painter.setPen(Qt::black);
    painter.drawText(frame, Qt::AlignCenter, QString::fromUtf8(PlotWindowWords(language).noPoints));
  }
  // Stops at the first row that would cross the frame's bottom. A line without points takes no
  // row, but the others keep their index, so each label has the colour its line was drawn in.
  for (std::size_t i = 0; i < plot.lines.size() && y + row <= frame.bottom(); ++i) {
    if (plot.lines[i].points.empty()) {
      continue;
    }
    const QColor colour = LineColour(plot.lines[i], i);
    painter.fillRect(QRect(left, y + row / 2 - 1, 14, 3), colour);
    painter.setPen(Qt::black);
    painter.drawText(QRect(left + 18, y, area.right() - left - 18, row), Qt::AlignVCenter,
                     QString::fromStdString(plot.lines[i].Title()));
    y += row;
  }
  // The sets go on in the rows below the lines, under the same limit.
  for (std::size_t i = 0; i < plot.sets.size() && y + row <= frame.bottom(); ++i) {
    const QPointF at(left + 7, y + row / 2.0);
    painter.setPen(QPen(QColor::fromRgb(plot.sets[i].color), 1.5));
    painter.drawLine(at + QPointF(-4, -4), at + QPointF(4, 4));
    painter.drawLine(at + QPointF(-4, 4), at + QPointF(4, -4));
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(left + 18, y, area.right() - left - 18, row), Qt::AlignVCenter,
        QString::fromStdString(plot.sets[i].name.empty() ? PlotSetLabel(plot.sets[i].set, language)
                                                         : plot.sets[i].name));
    y += row;
  }
  painter.restore();
}

PlotWindow::PlotWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PlotWindow1"));
  auto* layout = new QVBoxLayout(this);
  // The canvas refers to these two members, so ShowPlot must assign to them rather than put others
  // in their place.
  Canvas = new PlotCanvas(this, plot_, language_);
  Canvas->setObjectName(QStringLiteral("PlotCanvas"));
  layout->addWidget(Canvas, 1);
  SaveButton = new QPushButton(this);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  layout->addWidget(SaveButton, 0, Qt::AlignRight);
  connect(SaveButton, &QPushButton::clicked, this, &PlotWindow::SaveRequested);
  // The extra height is for the button below the canvas.
  resize(kPlotSaveWidth, kPlotSaveHeight + 40);
}

// Fills the window but does not show it. The canvas cannot notice the new data by itself, hence
// the update at the end.
void PlotWindow::ShowPlot(PlotData plot, Language language) {
  plot_ = std::move(plot);
  language_ = language;
  const PlotWindowTexts& words = PlotWindowWords(language);
  setWindowTitle(QString::fromUtf8(words.title));
  SaveButton->setText(QString::fromUtf8(words.save));
  Canvas->update();
}

bool PlotWindow::SaveTo(const std::string& fileName) const {
  const QString name = QFile::decodeName(fileName.c_str());
  // A canvas not on screen may not have been laid out yet, so the fixed size is used for it.
  const QSize size = Canvas->isVisible() ? Canvas->size() : QSize(kPlotSaveWidth, kPlotSaveHeight);
  if (name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setFileName(name);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    // Fails when the file cannot be opened for writing.
    if (!painter.begin(&svg)) {
      return false;
    }
    PaintPlot(painter, QRect(QPoint(0, 0), size), plot_, language_);
    // The painter must end before the file is looked for, as ending it completes the SVG.
    return painter.end() && QFile::exists(name);
  }
  QImage image(size, QImage::Format_RGB32);
  // A null image means that its memory could not be had.
  if (image.isNull()) {
    return false;
  }
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    PaintPlot(painter, image.rect(), plot_, language_);
  }
  // The format is given, so the suffix does not choose it: "plot.jpg" would hold a PNG.
  return image.save(name, "PNG");
}

}  // namespace vantrel
