// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/axes_finder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "commands/axis_ticks.h"
#include "commands/label_words.h"
#include "platform/core/bitmap.h"

namespace vantrel {

namespace {

struct LineResult {
  FoundAxis axis;
  std::vector<FoundLabel> labels;
  std::vector<TickPoint> ticks;  // beside the labels read, as drawn
};

bool SnappedForward(const TickPoint& tick) {
  const double edge = std::max(tick.before, tick.after);
  // Wider than a pixel: the same faint edge on both sides. (A thinner line
  // on one pixel part-inked is Agg's too, but R's cairo draws its ticks so
  // where they are.)
  const bool wide = tick.centre > 0.3 && edge >= 0.03 * tick.centre && edge <= 0.45 * tick.centre &&
                    std::abs(tick.before - tick.after) <= 0.25 * edge + 0.01;
  return wide;
}

// On a linear axis of numbers every tick beside a label of the row, read,
// misread or not read at all, lies within a pixel of a whole step of the fit
// from the labels used: a fit from a few labels at one end that misses the
// others' ticks is no fit.
bool TicksOnTheSteps(const std::vector<LabelReading>& readings, const LabelFit& fit) {
  if (fit.scale != AxisScale::Linear || fit.lost) {
    return true;
  }
  std::vector<std::pair<double, double>> used;  // value, position
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const std::optional<LabelValue>& v =
        fit.mark == DecimalMark::Point ? readings[i].withPoint : readings[i].withComma;
    if (fit.used[i] && v) {
      if (v->kind != AxisKind::Number) {
        return true;
      }
      used.emplace_back(v->value, readings[i].position);
    }
  }
  if (used.size() < 2) {
    return true;
  }
  double mv = 0, mp = 0;
  for (const auto& [v, p] : used) {
    mv += v;
    mp += p;
  }
  mv /= double(used.size());
  mp /= double(used.size());
  double svv = 0, svp = 0;
  for (const auto& [v, p] : used) {
    svv += (v - mv) * (v - mv);
    svp += (v - mv) * (p - mp);
  }
  const double k = svp / svv;  // pixels per unit
  std::sort(used.begin(), used.end());
  double step = HUGE_VAL;
  for (std::size_t i = 1; i < used.size(); ++i) {
    step = std::min(step, used[i].first - used[i - 1].first);
  }
  for (const LabelReading& r : readings) {
    const double value = mv + (r.position - mp) / k;
    const double steps = (value - used.front().first) / step;
    if (std::abs(steps - std::round(steps)) * step * std::abs(k) > 1.0 + r.slack) {
      return false;
    }
  }
  return true;
}

// Where the line of one value through (x, h) meets the bottom row (X) or the
// left column (Y): the position along the axis the fit takes.
double Along(Axis axis, const AxisLean& lean, double x, double h) {
  return axis == Axis::X ? (x - lean.lean * h) / (1 + lean.fan * h)
                         : (h - lean.lean * x) / (1 + lean.fan * x);
}

// `lean` is the axis' own (how its lines of one value lean), `across` the
// other axis' (how the line of this axis' ticks leans).
LineResult ReadLine(const ChartLightness& chart, TextReader& reader, Axis axis,
                    const std::vector<Word>& words, const std::vector<const Word*>& line,
                    Writing writing, const AxisLean& lean, const AxisLean& across) {
  LineResult result;
  result.axis.axis = axis;
  std::vector<std::string> texts;
  for (const Word* word : line) {
    texts.push_back(ReadWord(chart, reader, *word, writing, TextSet::Numbers));
  }
  // Mostly unreadable as numbers: dates, or words. Read again with letters.
  int read = 0;
  for (const std::string& text : texts) {
    read += ReadLabelValue(text, DecimalMark::Point) || ReadLabelValue(text, DecimalMark::Comma);
  }
  if (read * 2 < int(texts.size())) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      texts[i] = ReadWord(chart, reader, *line[i], writing, TextSet::Any);
    }
  }
  AxisFactor factor;
  for (const Word* end : EndWords(words, axis, line)) {
    const std::string text = ReadWord(chart, reader, *end, Writing::Level, TextSet::Numbers);
    const std::optional<AxisFactor> read = ReadAxisFactor(text, DecimalMark::Point);
    FoundLabel label{axis, end->box, text, std::nullopt, LabelUse::Unread};
    result.labels.push_back(label);
    if (!read) {
      result.axis.problem = FindProblem::UnreadFactor;
      return result;
    }
    factor = *read;
    result.axis.factorText = text;
    result.labels.back().use = LabelUse::Used;
  }
  const int height = chart.height;
  std::vector<LabelReading> readings;
  std::vector<TickPoint> ticks;
  std::vector<std::size_t> labelOf;
  std::vector<std::string> marks;        // each word's text with its marks, plain
  std::vector<std::size_t> readingText;  // per reading, its word
  int withTicks = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Word& word = *line[i];
    FoundLabel label{axis, word.box, texts[i], std::nullopt, LabelUse::Unread};
    std::optional<TickPoint> tick = TickBeside(chart, axis, word.box, word.Size());
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 0.02; };
    const bool crisp = tick && whole(axis == Axis::X ? tick->x : tick->row);
    // A tick on one whole pixel with the same faint edge on both sides (a
    // line wider than a pixel, 0.8 points at 100 dpi, centred on the pixel):
    // drawn by a renderer that snaps lines to the pixel at or after their
    // place (Agg: matplotlib), which puts each tick up to a pixel, half a
    // pixel on average, after its value. Others round to the nearest pixel,
    // or draw where the value is.
    if (crisp && SnappedForward(*tick)) {
      (axis == Axis::X ? tick->x : tick->row) -= 0.5;
    } else if (crisp && tick->centre < 0.95 && std::max(tick->before, tick->after) < 0.01) {
      // One pixel part-inked and nothing beside it, a line thinner than a
      // pixel: Agg's, half a pixel after its value on average, or R's cairo,
      // which draws such ticks where they are. A quarter of a pixel back
      // leaves either within three quarters.
      (axis == Axis::X ? tick->x : tick->row) -= 0.25;
    }
    withTicks += tick.has_value();
    LabelReading reading;
    const std::optional<std::string> marked =
        writing == Writing::Level ? WithMarks(word, texts[i]) : texts[i];
    if (marked) {
      reading.withPoint = ReadLabelValue(*marked, DecimalMark::Point);
      reading.withComma = ReadLabelValue(*marked, DecimalMark::Comma);
      label.text = *marked;
    }
    marks.push_back(marked ? PlainLabelText(*marked) : std::string());
    if (reading.withPoint || reading.withComma) {
      label.value = (reading.withPoint ? reading.withPoint : reading.withComma)->value;
    }
    if (tick && label.value) {
      const double h = height - tick->row;
      reading.position = Along(axis, lean, tick->x, h);
      reading.slack = crisp ? 0.5 : 0.0;
      readings.push_back(reading);
      readingText.push_back(marks.size() - 1);
      ticks.push_back(*tick);
      labelOf.push_back(result.labels.size());
    }
    result.labels.push_back(label);
  }
  if (withTicks == 0) {
    result.axis.problem = FindProblem::NoTicks;
    return result;
  }
  result.ticks = ticks;
  // The ticks lie along the axis' line: across it each is put on that line
  // (through their median, leaning as the level or upright lines do), so that
  // a tick's stroke cut short by a label or lengthened by a grid line moves
  // no position along the axis.
  if (!ticks.empty()) {
    // The other axis' lean where this axis' ticks lie, in rows per x (X) or
    // x per row (Y).
    double where = 0;
    for (const TickPoint& t : ticks) {
      where += axis == Axis::X ? height - t.row : t.x;
    }
    where /= double(ticks.size());
    const double slope = -(across.lean + across.fan * where);
    std::vector<double> offsets;
    for (const TickPoint& t : ticks) {
      offsets.push_back(axis == Axis::X ? t.row - slope * t.x : t.x - slope * t.row);
    }
    std::vector<double> sorted = offsets;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const double middle = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      TickPoint& t = ticks[i];
      (axis == Axis::X ? t.row : t.x) = middle + slope * (axis == Axis::X ? t.x : t.row);
      const double h = height - t.row;
      readings[i].position = Along(axis, lean, t.x, h);
    }
  }
  // Decimals the line's labels show, which one read without its point lost.
  std::vector<int> decimals(8, 0);
  for (const std::string& text : marks) {
    const std::size_t point = text.find_first_of(".,");
    if (point != std::string::npos && text.size() - point - 1 < decimals.size() &&
        std::all_of(text.begin() + std::ptrdiff_t(point) + 1, text.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      ++decimals[text.size() - point - 1];
    }
  }
  // Two labels at least must show them: one point read where there is none
  // would make every other label a tenth.
  const int shown = int(std::max_element(decimals.begin() + 1, decimals.end()) - decimals.begin());
  if (decimals[std::size_t(shown)] >= 2) {
    for (std::size_t i = 0; i < readings.size(); ++i) {
      const std::string& text = marks[readingText[i]];
      const std::size_t lead = text.starts_with("-") ? 1 : 0;
      const bool digits = text.size() > lead + std::size_t(shown) &&
                          std::all_of(text.begin() + std::ptrdiff_t(lead), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
      if (digits && readings[i].withPoint) {
        readings[i].lostPoint = readings[i].withPoint;
        readings[i].lostPoint->value /= std::pow(10.0, shown);
      }
    }
  }
  const LabelFit fit = FitLabels(readings, factor, int(line.size()));

  result.axis.problem = fit.problem;
  result.axis.rival = fit.rival;
  result.axis.agreeing = fit.agreeing;
  result.axis.labels = int(line.size());
  result.axis.residual = fit.residual;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    FoundLabel& label = result.labels[labelOf[i]];
    const std::optional<LabelValue>& value =
        fit.lost && readings[i].lostPoint ? readings[i].lostPoint
        : fit.mark == DecimalMark::Point  ? readings[i].withPoint
                                          : readings[i].withComma;
    if (value) {
      label.kind = value->kind;
      label.value = value->kind == AxisKind::Number ? value->value * factor.factor + factor.offset
                                                    : value->value;
      result.axis.kind =
          value->kind == AxisKind::Date && fit.used[i] ? AxisKind::Date : result.axis.kind;
    }
    label.use = fit.used[i] ? LabelUse::Used : value ? LabelUse::Rejected : LabelUse::Unread;
  }
  if (result.axis.Found() && !TicksOnTheSteps(readings, fit)) {
    result.axis.problem = FindProblem::UnevenSteps;
  }
  if (!result.axis.Found()) {
    return result;
  }
  result.axis.scale = fit.scale;
  result.axis.lean = lean;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (fit.used[i]) {
      // To a thousandth of a pixel: the file's text stays short.
      const auto round = [](double v) { return std::round(v * 1000) / 1000; };
      result.axis.points.push_back(
          {round(ticks[i].x), round(height - ticks[i].row), *result.labels[labelOf[i]].value});
    }
  }
  return result;
}

// The better of two attempts: found, else the one that came nearer.
bool Better(const LineResult& a, const LineResult& b) {
  if (a.axis.Found() != b.axis.Found()) {
    return a.axis.Found();
  }
  return a.axis.agreeing > b.axis.agreeing;
}

}  // namespace

namespace {

// The texts read, by cut-out: a line tried again with another lean is not
// read again.
class RememberingReader : public TextReader {
 public:
  explicit RememberingReader(TextReader& reader) : reader_(reader) {}
  std::string ReadLine(const GreyImage& line, TextSet set) override {
    std::string key(reinterpret_cast<const char*>(line.pixels.data()), line.pixels.size());
    key += char(set == TextSet::Numbers) + std::to_string(line.width);
    const auto known = texts_.find(key);
    if (known != texts_.end()) {
      return known->second;
    }
    return texts_[key] = reader_.ReadLine(line, set);
  }

 private:
  TextReader& reader_;
  std::map<std::string, std::string> texts_;
};

// The best of the lines of labels tried for `axis`.
LineResult BestLine(const ChartLightness& chart, TextReader& reader, Axis axis,
                    const std::vector<Word>& level, const std::vector<Word>& upright,
                    const AxisLean& lean, const AxisLean& across) {
  LineResult best;
  best.axis.axis = axis;
  best.axis.problem = FindProblem::NoLabels;
  for (const Writing writing : {Writing::Level, Writing::Upright}) {
    const std::vector<Word>& words = writing == Writing::Level ? level : upright;
    for (const std::vector<const Word*>& line : LabelLines(words, axis, writing)) {
      // Upright words of one blob are level print seen the other way.
      if (writing == Writing::Upright && std::all_of(line.begin(), line.end(), [](const Word* w) {
            return w->blobs.size() < 2;
          })) {
        continue;
      }
      LineResult attempt = ReadLine(chart, reader, axis, words, line, writing, lean, across);
      if (best.axis.problem == FindProblem::NoLabels || Better(attempt, best)) {
        best = std::move(attempt);
      }
      if (best.axis.Found()) {
        return best;
      }
    }
  }
  return best;
}

// The lean of a line of ticks, rows per x along X's ticks, x per row along
// Y's: the median of the slopes between pairs far enough apart (a tick
// moved by a curve over it does not tilt the line); nullopt for fewer than
// three or a short line.
std::optional<double> TickLineSlope(Axis axis, const std::vector<TickPoint>& ticks, int extent) {
  if (ticks.size() < std::size_t(kLeastAgreeing)) {
    return std::nullopt;
  }
  const auto along = [axis](const TickPoint& t) { return axis == Axis::X ? t.x : t.row; };
  const auto across = [axis](const TickPoint& t) { return axis == Axis::X ? t.row : t.x; };
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const TickPoint& t : ticks) {
    low = std::min(low, along(t));
    high = std::max(high, along(t));
  }
  if (!(high - low >= extent / 4.0)) {
    return std::nullopt;
  }
  std::vector<double> slopes;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    for (std::size_t j = i + 1; j < ticks.size(); ++j) {
      const double d = along(ticks[j]) - along(ticks[i]);
      if (std::abs(d) >= (high - low) / 4) {
        slopes.push_back((across(ticks[j]) - across(ticks[i])) / d);
      }
    }
  }
  if (slopes.empty()) {
    return std::nullopt;
  }
  std::nth_element(slopes.begin(), slopes.begin() + std::ptrdiff_t(slopes.size() / 2),
                   slopes.end());
  // A drift of less than a third of a pixel over the picture is the ticks'
  // own scatter: a picture drawn straight.
  const double slope = slopes[slopes.size() / 2];
  return std::abs(slope) * extent < 0.3 ? 0.0 : slope;
}

}  // namespace

FoundAxes FindAxes(const TBitmap& picture, TextReader& textReader) {
  FoundAxes found;
  RememberingReader reader(textReader);
  const ChartLightness chart = LightnessOf(picture);
  const int largest = std::clamp(std::min(chart.width, chart.height) / 6, 12, 80);
  const std::vector<Blob> blobs = SmallBlobs(chart, largest);
  std::vector<Blob> print;
  for (const Blob& blob : blobs) {
    if (blob.box.Height() <= kLargestPrint) {
      print.push_back(blob);
    }
  }
  std::vector<Word> level = WordsOf(print);
  // Words turned a quarter: their blobs side by side up the picture.
  std::vector<Blob> turned = print;
  for (Blob& blob : turned) {
    blob.box = {blob.box.top, blob.box.left, blob.box.bottom, blob.box.right};
  }
  std::vector<Word> upright = WordsOf(turned);
  for (Word& word : upright) {
    const auto flip = [](PixelBox& b) { b = {b.top, b.left, b.bottom, b.right}; };
    flip(word.box);
    for (Blob& blob : word.blobs) {
      flip(blob.box);
    }
  }
  const auto sized = [](std::vector<Word>& words) {
    words.erase(std::remove_if(words.begin(), words.end(),
                               [](const Word& w) {
                                 return w.Size() < kSmallestPrint || w.Size() > kLargestPrint;
                               }),
                words.end());
  };
  for (Word& word : level) {
    DropTrailingTicks(word);
  }
  sized(level);
  sized(upright);
  // X: the lean of the upright lines; Y: of the level ones. Without such
  // lines (a grey panel, no frame) the other axis' line of ticks tells it:
  // Y's ticks lie on a line of one X value, and X's, turned a quarter, lean
  // as Y's lines do.
  std::optional<AxisLean> measured[2];
  for (Axis axis : {Axis::X, Axis::Y}) {
    measured[static_cast<int>(axis)] = LeanOfLines(chart, axis);
  }
  AxisLean leans[2] = {measured[0].value_or(AxisLean{}), measured[1].value_or(AxisLean{})};
  LineResult best[2];
  for (int round = 0; round < 2; ++round) {
    for (Axis axis : {Axis::X, Axis::Y}) {
      const int i = static_cast<int>(axis);
      best[i] = BestLine(chart, reader, axis, level, upright, leans[i], leans[1 - i]);
    }
    if (measured[0] && measured[1]) {
      break;
    }
    bool changed = false;
    for (Axis axis : {Axis::X, Axis::Y}) {
      const int i = static_cast<int>(axis);
      if (measured[i]) {
        continue;
      }
      const Axis other = axis == Axis::X ? Axis::Y : Axis::X;
      const std::optional<double> slope =
          TickLineSlope(other, best[1 - i].ticks, other == Axis::X ? chart.width : chart.height);
      if (slope && round == 0) {
        // Y's ticks: x per row, so x per height -slope; X's: rows per x, so
        // heights per x -slope.
        leans[i] = AxisLean{-*slope, 0};
        measured[i] = leans[i];
        changed = true;
      }
    }
    if (!changed) {
      break;
    }
  }
  // A picture whose lines lean or fan out is turned, or seen in a slight
  // perspective: a scan or a photograph. Its ticks, blurred, and the lean
  // measured over the plot's height leave a found axis up to pixels off
  // (the chart corpus' scanned copies: 1 to 6 px), more than its labels'
  // residuals show, so no axis is set on it.
  const bool leaning = std::any_of(std::begin(leans), std::end(leans),
                                   [](const AxisLean& l) { return l != AxisLean{}; });
  for (Axis axis : {Axis::X, Axis::Y}) {
    LineResult& result = best[static_cast<int>(axis)];
    if (result.axis.Found() && !measured[static_cast<int>(axis)]) {
      // Nothing tells how the picture is turned: on a scan the fit would
      // miss by the turn over the plot's height.
      result.axis.problem = FindProblem::NoLean;
      result.axis.points.clear();
    } else if (result.axis.Found() && leaning) {
      result.axis.problem = FindProblem::Turned;
      result.axis.points.clear();
    }
    for (const FoundLabel& label : result.labels) {
      if (result.axis.Found() && label.use == LabelUse::Used && label.value &&
          (!result.axis.factorText || label.text != *result.axis.factorText)) {
        result.axis.usedTexts.push_back(label.text);
      }
    }
    found.axes[static_cast<std::size_t>(axis)] = result.axis;
    found.labels.insert(found.labels.end(), result.labels.begin(), result.labels.end());
  }
  return found;
}

}  // namespace vantrel
