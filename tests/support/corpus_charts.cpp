// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/corpus_charts.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "commands/curve_tracer.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel::corpus {

// A marker outranks the line style. Any style other than "solid" counts as dashed, so dotted and
// dashdot do too.
LineKind CurveTruth::Kind() const {
  if (marker) {
    return LineKind::Marker;
  }
  return style == "solid" ? LineKind::Solid : LineKind::Dashed;
}

double AxisTruth::ValueAt(double at) const {
  // The share is not clamped, so points outside the two references are extrapolated. Rows that
  // shrink as values grow work as well, because both differences change sign. The two reference
  // pixels must differ.
  const double share = (at - pixel[0]) / (pixel[1] - pixel[0]);
  // Interpolates between the exponents. With data 1 to 100 at pixels 100 to 300, pixel 200 has
  // share 0.5 and gives 10 to the power 1, which is 10. Both data values must be above zero.
  if (log) {
    const double low = std::log10(data[0]);
    return std::pow(10.0, low + share * (std::log10(data[1]) - low));
  }
  return data[0] + share * (data[1] - data[0]);
}

// A projective map: the point is extended with 1, multiplied by the matrix and divided by w. With
// the identity matrix w is 1 and the point comes back unchanged.
std::pair<double, double> ChartTruth::Map(double x, double row) const {
  const double u = homography[0][0] * x + homography[0][1] * row + homography[0][2];
  const double v = homography[1][0] * x + homography[1][1] * row + homography[1][2];
  const double w = homography[2][0] * x + homography[2][1] * row + homography[2][2];
  return {u / w, v / w};
}

namespace {

AxisTruth ReadAxis(const QJsonObject& o) {
  AxisTruth axis;
  // Any scale other than "log10" is read as linear.
  axis.log = o["scale"].toString() == "log10";
  for (int i = 0; i < 2; ++i) {
    axis.data[i] = o["data"].toArray()[i].toDouble();
    axis.pixel[i] = o["pixel"].toArray()[i].toDouble();
  }
  return axis;
}

}  // namespace

std::vector<std::string> TruthFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      files.push_back(entry.path().string());
    }
  }
  // Directory order is unspecified, so sorting keeps the order of charts the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// Gives nothing only when the file cannot be opened or holds no JSON object. A missing key in an
// object does not fail: Qt's conversions turn it into an empty text, zero or false.
std::optional<ChartTruth> ReadChart(const std::string& truthFile) {
  QFile file(QString::fromStdString(truthFile));
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
  if (!doc.isObject()) {
    return std::nullopt;
  }
  const QJsonObject root = doc.object();
  ChartTruth chart;
  chart.truthFile = truthFile;
  // The picture's name is relative to the folder of the truth file, not to the working directory.
  const std::filesystem::path picture =
      std::filesystem::path(truthFile).parent_path() / root["picture"].toString().toStdString();
  chart.pictureFile = picture.string();
  chart.name = picture.filename().string();
  chart.program = root["program"].toString().toStdString();
  chart.style = root["style"].toString().toStdString();
  chart.scanned = root["scanned"].toBool();
  chart.width = root["width"].toInt();
  chart.height = root["height"].toInt();
  for (const QJsonValue& c : root["curves"].toArray()) {
    const QJsonObject o = c.toObject();
    CurveTruth curve;
    curve.label = o["label"].toString().toStdString();
    curve.color = o["color"].toString().toStdString();
    curve.style = o["style"].toString().toStdString();
    curve.kind = o["kind"].toString().toStdString();
    curve.width = o["width_px"].toDouble();
    curve.marker = o["marker"].isObject();
    // The gap is looked up only when "marker" is an object, so a curve without markers never has
    // one.
    curve.markerGap = curve.marker && o["marker"].toObject()["gap"].toBool();
    curve.errorbars = o["errorbars"].toBool();
    for (const QJsonValue& g : o["guides"].toArray()) {
      const QJsonObject go = g.toObject();
      curve.guides.push_back(
          {go["x"].toInt(), go["lo"].toDouble(), go["hi"].toDouble(), go["legend"].toBool()});
    }
    for (const QJsonValue& s : o["starts"].toArray()) {
      const QJsonArray point = s.toArray();
      curve.starts.emplace_back(point[0].toInt(), point[1].toDouble());
    }
    chart.curves.push_back(std::move(curve));
  }
  chart.x = ReadAxis(root["axes"].toObject()["x"].toObject());
  chart.y = ReadAxis(root["axes"].toObject()["y"].toObject());
  for (int i = 0; i < 4; ++i) {
    chart.plotBox[i] = root["plot_box"].toArray()[i].toDouble();
  }
  // An unscanned chart keeps the identity matrix it was created with, so Map can be called for
  // either sort.
  if (chart.scanned) {
    const QJsonArray rows = root["scan"].toObject()["homography"].toArray();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        chart.homography[r][c] = rows[r].toArray()[c].toDouble();
      }
    }
  }
  for (const QJsonValue& l : root["legends"].toArray()) {
    LegendTruth legend;
    legend.outside = l.toObject()["outside"].toBool();
    for (const QJsonValue& e : l.toObject()["entries"].toArray()) {
      legend.texts.push_back(e.toObject()["text"].toString().toStdString());
      legend.colors.push_back(e.toObject()["color"].toString().toStdString());
    }
    chart.legends.push_back(std::move(legend));
  }
  return chart;
}

bool LoadPicture(const ChartTruth& chart, TBitmap& picture) {
  // Format_RGB32 gives four bytes per pixel, which the row copy below relies on. Converting a null
  // image gives a null image, so the one check afterwards also covers a failed load.
  const QImage image =
      QImage(QString::fromStdString(chart.pictureFile)).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    return false;
  }
  picture.SetSize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    // The target advances by exactly width pixels per row, while constScanLine finds each source
    // row by itself.
    std::memcpy(picture.Pixels() + std::size_t(y) * std::size_t(image.width()),
                image.constScanLine(y), std::size_t(image.width()) * 4);
  }
  return true;
}

// Shuffles a copy and keeps the front, so the curve is untouched, no entry is picked twice and the
// same seed repeats the choice with the same standard library. Asking for more starts than there
// are returns them all.
std::vector<std::pair<int, double>> PickStarts(const CurveTruth& curve, int count,
                                               std::uint32_t seed) {
  std::vector<std::pair<int, double>> starts = curve.starts;
  std::mt19937 random(seed);
  std::shuffle(starts.begin(), starts.end(), random);
  starts.resize(std::min<std::size_t>(starts.size(), std::size_t(count)));
  return starts;
}

TraceScore TraceAndScore(const CurveTruth& curve, const TBitmap& picture,
                         std::pair<int, double> start, const TraceOptions& options) {
  // A fresh grid for each trace, so every height found in row 1 afterwards comes from this call.
  // The clock runs around TraceCurve alone, leaving the judging out of the time.
  GridCells cells(ColumnCountForWidth(picture.Width()), 2);
  const auto began = std::chrono::steady_clock::now();
  const TraceReport report = TraceCurve(picture, cells, 1, start.first,
                                        static_cast<int>(std::lround(start.second)), options);
  const auto ended = std::chrono::steady_clock::now();
  TraceScore score;
  score.milliseconds = std::chrono::duration<double, std::milli>(ended - began).count();

  // Keyed by x, so that guides can be matched to grid columns; if two guides share an x, the later
  // one is kept.
  std::map<int, GuideTruth> truth;
  for (const GuideTruth& g : curve.guides) {
    truth[g.x] = g;
  }
  // What the tracer reported for each column, by x. It is used below to tell apart the guides that
  // got no height.
  std::map<int, TraceOutcome> marked;
  std::map<int, int> markHeights;
  for (const TracedColumn& column : report.columns) {
    marked[int(ColumnX(column.col))] = column.outcome;
    markHeights[int(ColumnX(column.col))] = column.height;
  }
  // Walks the grid's columns, not the truth's guides, so heights written where the curve has no
  // guide are judged too. Column 0 is left out.
  for (int col = 1; col < cells.ColCount(); ++col) {
    const int x = int(ColumnX(col));
    if (x >= picture.Width()) {
      break;
    }
    const auto found = truth.find(x);
    const std::optional<GuideTruth> here =
        found == truth.end() ? std::nullopt : std::optional<GuideTruth>(found->second);
    // A guide inside a legend is not part of the total, yet a wrong height there still counts as
    // wrong. The outcome counts can therefore add up to more than guides.
    const bool counted = here && !here->legend;
    score.guides += counted ? 1 : 0;
    const std::optional<std::int32_t> height = TryStrToInt(cells.Cell(col, 1));
    if (height) {
      // The distance from the height to the range lo to hi, zero inside it. For a range of 100 to
      // 104, height 105 is 1 away and passes, while 106 is 2 away and is wrong. A height without a
      // guide is wrong at once.
      const bool wrong =
          !here || std::max({0.0, here->lo - *height, *height - here->hi}) > kWrongPx;
      if (wrong) {
        ++score.wrong;
        score.verdicts.push_back({x, Verdict::Wrong, *height, here});
      } else if (counted) {
        ++score.filled;
      }
      continue;
    }
    if (!counted) {
      continue;
    }
    const auto mark = marked.find(x);
    // An empty cell counts as unsure only if the tracer marked it so; any other mark makes it
    // skipped.
    if (mark != marked.end() && mark->second == TraceOutcome::Unsure) {
      ++score.unsure;
      score.verdicts.push_back({x, Verdict::Unsure, markHeights[x], here});
    } else {
      ++score.skipped;
      // Both cases raise the skipped count, and only the verdict separates them: Skipped where the
      // tracer reported the column, Unreached with height 0 where it did not.
      const bool inside = mark != marked.end();
      score.verdicts.push_back(
          {x, inside ? Verdict::Skipped : Verdict::Unreached, inside ? markHeights[x] : 0, here});
    }
  }
  return score;
}

int HeightsOnCurve(const std::map<int, int>& line, const CurveTruth& curve) {
  // The pointers refer to the caller's guides, which outlive this local map.
  std::map<int, const GuideTruth*> truth;
  for (const GuideTruth& g : curve.guides) {
    truth[g.x] = &g;
  }
  int on = 0;
  for (const auto& [x, height] : line) {
    const auto t = truth.find(x);
    // The same distance rule as in TraceAndScore, but guides inside legends count here as well.
    // Heights at an x without a guide are passed over.
    if (t != truth.end() &&
        std::max({0.0, t->second->lo - height, height - t->second->hi}) <= kWrongPx) {
      ++on;
    }
  }
  return on;
}

void SaveCutOut(const TBitmap& picture, int x, std::optional<int> height,
                std::optional<GuideTruth> truth, const std::string& file) {
  constexpr int kHalf = 40;
  constexpr int kScale = 4;
  // Heights count up from the bottom and rows down from the top, hence the subtraction. The view
  // centres on the written height if there is one, else on the middle of the truth's range, else
  // on the middle of the picture.
  const double centreRow = height  ? picture.Height() - *height
                           : truth ? picture.Height() - (truth->lo + truth->hi) / 2
                                   : picture.Height() / 2.0;
  const int top = static_cast<int>(std::lround(centreRow)) - kHalf;
  const int left = x - kHalf;
  QImage image(2 * kHalf + 1, 2 * kHalf + 1, QImage::Format_RGB32);
  for (int dy = 0; dy <= 2 * kHalf; ++dy) {
    for (int dx = 0; dx <= 2 * kHalf; ++dx) {
      const int px = left + dx;
      const int py = top + dy;
      const bool inside = px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height();
      // Near an edge the square reaches past the picture; those pixels become dark grey instead of
      // being read out of bounds.
      image.setPixel(dx, dy, inside ? (picture.Pixel(px, py) | 0xFF000000u) : 0xFF404040u);
    }
  }
  QImage big = image.scaled(image.width() * kScale, image.height() * kScale);
  QPainter painter(&big);
  // Adding 0.5 aims at the middle of the enlarged pixel: x lies 40 pixels from the left edge, so
  // the line is at 40.5 * 4 = 162.
  const double gx = (x - left + 0.5) * kScale;
  painter.setPen(QPen(QColor(255, 0, 0, 90), 1));
  painter.drawLine(QPointF(gx, 0), QPointF(gx, big.height()));
  // Turns a height into a row of the enlarged image. In a picture 300 high, height 100 is row 200;
  // with top at 160 that gives 40.5 * 4 = 162.
  auto rowY = [&](double h) { return (picture.Height() - h - top + 0.5) * kScale; };
  if (truth) {
    painter.setPen(QPen(QColor(0, 170, 0), 2));
    // The truth's bar stands to the right of the guide and the written height to its left, so
    // neither hides the other when they agree.
    painter.drawLine(QPointF(gx + 10, rowY(truth->hi)), QPointF(gx + 10, rowY(truth->lo)));
    painter.drawLine(QPointF(gx + 6, rowY(truth->hi)), QPointF(gx + 14, rowY(truth->hi)));
    painter.drawLine(QPointF(gx + 6, rowY(truth->lo)), QPointF(gx + 14, rowY(truth->lo)));
  }
  if (height) {
    painter.setPen(QPen(QColor(255, 0, 255), 2));
    painter.drawLine(QPointF(gx - 16, rowY(*height)), QPointF(gx - 4, rowY(*height)));
  }
  painter.end();
  big.save(QString::fromStdString(file));
}

}  // namespace vantrel::corpus
