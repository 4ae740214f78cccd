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
  // One tick off the steps among five or more on them, beside a fit of four
  // labels at least, is another stroke taken for the tick (a curve's or an
  // error bar's across the axis line): a fit that misses its row misses it
  // at more than one tick.
  int off = 0;
  for (const LabelReading& r : readings) {
    const double value = mv + (r.position - mp) / k;
    const double steps = (value - used.front().first) / step;
    off += std::abs(steps - std::round(steps)) * step * std::abs(k) > 1.0 + r.slack;
  }
  return off == 0 || (off == 1 && used.size() >= 4 && readings.size() >= 6);
}

// Whether the fit holds over the whole row of labels: a tick drawn on whole
// pixels lies up to half a pixel from its value (a spread of 0.29 px), one
// drawn where it is within a tenth, and a line through a few ticks close
// together tilts by their misses; at the row's ends, the first and last
// label read or not (where the plot reaches at least), the spread of the
// fit's place must stay within 0.4 px, so that it misses by a pixel nowhere.
// On a scan a tick's middle scatters by a few tenths of a pixel more (blur,
// JPEG: 0.3 px on the chart corpus' scans), besides the drawing's rounding,
// which the blur hides, and the quarter pixel either way its move back
// leaves: a spread of 0.53 px, so that a row of five evenly stepped ticks is
// too few, six enough.
bool ReachesTheRow(const std::vector<LabelReading>& readings, const LabelFit& fit, double first,
                   double last, bool scanned) {
  double n = 0, mean = 0, spread = scanned ? 0.53 : 0.1;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (fit.used[i]) {
      n += 1;
      mean += readings[i].position;
      spread = std::max(spread, readings[i].slack > 0 ? 0.29 : 0.1);
    }
  }
  if (n < 2) {
    return false;
  }
  mean /= n;
  double squares = 0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (fit.used[i]) {
      squares += (readings[i].position - mean) * (readings[i].position - mean);
    }
  }
  for (const double end : {first, last}) {
    const double leverage = 1 / n + (end - mean) * (end - mean) / squares;
    if (!(spread * std::sqrt(leverage) <= 0.4)) {
      return false;
    }
  }
  return true;
}

// Where the line of one value through (x, h) meets the bottom row (X) or the
// left column (Y): the position along the axis the fit takes.
double Along(Axis axis, const AxisLean& lean, double x, double h) {
  return AlongAxis(axis, lean, x, h);
}

// Where a label's value is drawn across the plot: its tick mark, or the grid
// line through the plot where a chart has no tick marks (seaborn's).
enum class Marks { Ticks, GridLines };

// `lean` is the axis' own (how its lines of one value lean), `across` the
// other axis' (how the line of this axis' ticks leans).
LineResult ReadLine(const ChartLightness& chart, TextReader& reader, Axis axis,
                    const std::vector<Word>& words, const std::vector<const Word*>& line,
                    Writing writing, Marks drawn, const AxisLean& lean, const AxisLean& across) {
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
  int print = 0;  // the labels' height
  for (const Word* word : line) {
    print = std::max(print, word->Size());
  }
  for (const Word* end : EndWords(words, axis, line)) {
    // One blob no wider than the print is high is one character at most, or
    // a stroke (a tick beyond the last label, a curve's end): no factor or
    // offset is written in one.
    if (end->blobs.size() == 1 && end->box.Width() <= print) {
      continue;
    }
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
  std::vector<std::string> marks;  // each word's text with its marks, plain
  int withTicks = 0;
  std::vector<std::optional<TickPoint>> beside;
  for (const Word* word : line) {
    beside.push_back(drawn == Marks::Ticks ? TickBeside(chart, axis, word->box, word->Size())
                                           : GridLineBeside(chart, axis, word->box, word->Size()));
  }
  // A stroke inside another word of print is that word's (the "10" of
  // "6×10⁻¹" beside its "6"), no tick; a word of one blob may be the tick.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::optional<TickPoint>& t = beside[i];
    for (const Word& other : words) {
      const PixelBox& b = other.box;
      if (t && &other != line[i] && other.blobs.size() > 1 && t->x >= b.left && t->x <= b.right &&
          t->row >= b.top && t->row <= b.bottom) {
        beside[i].reset();
        break;
      }
    }
  }
  const std::vector<bool> crisp = TowardsValues(beside, axis, drawn == Marks::GridLines);
  // On a turned picture (a scan) the blur hides whether a tick was drawn on
  // the pixel at or after its place (Agg's, half a pixel after on average)
  // or where it is: a quarter of a pixel back leaves either within three
  // quarters.
  const bool turned = lean != AxisLean{} || across != AxisLean{};
  for (std::size_t i = 0; i < beside.size(); ++i) {
    if (turned && beside[i] && !crisp[i]) {
      (axis == Axis::X ? beside[i]->x : beside[i]->row) -= 0.25;
    }
  }
  std::vector<std::optional<std::string>> markedTexts;
  for (std::size_t i = 0; i < line.size(); ++i) {
    markedTexts.push_back(writing == Writing::Level ? WithMarks(*line[i], texts[i]) : texts[i]);
    marks.push_back(markedTexts.back() ? PlainLabelText(*markedTexts.back()) : std::string());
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
  const bool decimalsShown = decimals[std::size_t(shown)] >= 2;
  // The digits of a label that lost its point, as the line shows its
  // decimals (none where it shows none, or the text is not digits only).
  const auto lostPoint = [&](const std::string& text) -> std::optional<LabelValue> {
    const std::size_t lead = text.starts_with("-") ? 1 : 0;
    if (!decimalsShown || text.size() <= lead + std::size_t(shown) || text.size() > 16 ||
        !std::all_of(text.begin() + std::ptrdiff_t(lead), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    const double digits = std::stod(text.substr(lead));
    return LabelValue{(lead ? -digits : digits) / std::pow(10.0, shown), AxisKind::Number};
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Word& word = *line[i];
    FoundLabel label{axis, word.box, texts[i], std::nullopt, LabelUse::Unread};
    const std::optional<TickPoint>& tick = beside[i];
    withTicks += tick.has_value();
    LabelReading reading;
    const std::optional<std::string>& marked = markedTexts[i];
    if (marked) {
      reading.withPoint = ReadLabelValue(*marked, DecimalMark::Point);
      reading.withComma = ReadLabelValue(*marked, DecimalMark::Comma);
      label.text = *marked;
      // "08" among "0.6" and "0.0": 0.8, its point lost. No program prints
      // a leading zero, so it is read only so.
      reading.lostPoint = lostPoint(marks[i]);
    }
    if (reading.withPoint || reading.withComma) {
      label.value = (reading.withPoint ? reading.withPoint : reading.withComma)->value;
    } else if (reading.lostPoint) {
      label.value = reading.lostPoint->value;
    }
    if (tick && label.value) {
      const double h = height - tick->row;
      reading.position = Along(axis, lean, tick->x, h);
      reading.slack = crisp[i] ? 0.5 : 0.0;
      readings.push_back(reading);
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
  LabelFit fit = FitLabels(readings, factor, int(line.size()));
  // One value used twice is one tick read beside two labels (the other
  // axis' first label in line with this one's last): the label that lies
  // farther from the tick is not its own.
  const auto valueOf = [&](std::size_t i) {
    const std::optional<LabelValue>& v = fit.lost && readings[i].lostPoint ? readings[i].lostPoint
                                         : fit.mark == DecimalMark::Point  ? readings[i].withPoint
                                                                           : readings[i].withComma;
    return v ? v->value : HUGE_VAL;
  };
  const auto apart = [&](std::size_t i) {
    const PixelBox& box = line[labelOf[i] - (result.labels.size() - line.size())]->box;
    return axis == Axis::X ? std::abs(box.CentreX() - ticks[i].x)
                           : std::abs(box.CentreY() - ticks[i].row);
  };
  for (std::size_t i = 0; i < readings.size(); ++i) {
    for (std::size_t j = i + 1; j < readings.size(); ++j) {
      if (fit.used[i] && fit.used[j] && valueOf(i) == valueOf(j)) {
        fit.used[apart(i) <= apart(j) ? j : i] = false;
        --fit.agreeing;
      }
    }
  }
  if (fit.problem == FindProblem::None &&
      (fit.agreeing < kLeastAgreeing || 2 * fit.agreeing < int(line.size()))) {
    fit.problem = FindProblem::TooFewAgree;
  }
  // A label printed with its decimals to a last zero ("0.0", "2.50") comes
  // of a program that prints every label so: one used with fewer ("25")
  // may have lost its point, and 0.0, 25, 50 fit as well as 0.0, 2.5, 5.0.
  if (fit.problem == FindProblem::None && !fit.lost) {
    const char mark = fit.mark == DecimalMark::Point ? '.' : ',';
    int shownDecimals = 0;
    int fewest = 99;
    for (std::size_t i = 0; i < readings.size(); ++i) {
      const std::string& text = marks[labelOf[i] - (result.labels.size() - line.size())];
      const std::size_t lead = text.starts_with("-") ? 1 : 0;
      const std::size_t at = text.find(mark);
      const auto digits = [&](std::size_t from, std::size_t to) {
        return from < to &&
               std::all_of(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(to),
                           [](char c) { return c >= '0' && c <= '9'; });
      };
      if (!fit.used[i] || !digits(lead, std::min(at, text.size())) ||
          (at != std::string::npos && !digits(at + 1, text.size()))) {
        continue;  // not a plain decimal number (a power, a date, a percent)
      }
      const int decimals = at == std::string::npos ? 0 : int(text.size() - at - 1);
      fewest = std::min(fewest, decimals);
      if (decimals > 0 && text.back() == '0') {
        shownDecimals = std::max(shownDecimals, decimals);
      }
    }
    if (shownDecimals > 0 && fewest < shownDecimals) {
      fit.problem = FindProblem::TwoReadings;
      fit.rival = Rival::LostPoint;
    }
  }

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
  // The row's ends along the axis, as the positions of the fit count them.
  const auto along = [&](const Word* w) {
    return axis == Axis::X ? Along(axis, lean, w->box.CentreX(), 0)
                           : Along(axis, lean, ticks.front().x, height - w->box.CentreY());
  };
  if (result.axis.Found() &&
      !ReachesTheRow(readings, fit, along(line.front()), along(line.back()), turned)) {
    result.axis.problem = FindProblem::ShortSpan;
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
    // Beyond the budget a cut-out reads as nothing: the lines not yet
    // tried are refused.
    if (reads_ >= kMostReads) {
      return std::string();
    }
    ++reads_;
    return texts_[key] = reader_.ReadLine(line, set);
  }

 private:
  TextReader& reader_;
  std::map<std::string, std::string> texts_;
  int reads_ = 0;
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
      // Tick marks first; without them, or where curves and labels beside
      // the ticks mislead, the grid lines.
      for (const Marks drawn : {Marks::Ticks, Marks::GridLines}) {
        LineResult attempt =
            ReadLine(chart, reader, axis, words, line, writing, drawn, lean, across);
        if (best.axis.problem == FindProblem::NoLabels || Better(attempt, best)) {
          best = std::move(attempt);
        }
        if (best.axis.Found()) {
          return best;
        }
      }
    }
  }
  return best;
}

}  // namespace

FoundAxes FindAxes(const TBitmap& picture, TextReader& textReader) {
  FoundAxes found;
  RememberingReader reader(textReader);
  ChartLightness chart = LightnessOf(picture);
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
  bool fanned[2] = {false, false};
  for (Axis axis : {Axis::X, Axis::Y}) {
    const int i = static_cast<int>(axis);
    measured[i] = LeanOfLines(chart, axis, &fanned[i]);
  }
  AxisLean leans[2] = {measured[0].value_or(AxisLean{}), measured[1].value_or(AxisLean{})};
  chart.blurred = leans[0] != AxisLean{} || leans[1] != AxisLean{};
  // A perspective that fans one axis' lines out shrinks the other axis'
  // scale along it: both come of one divisor, 1 + gx * x + gh * h, 0 where
  // either axis' lines of one value meet.
  const auto alongFromFans = [&leans] {
    const AxisLean& x = leans[0];
    const AxisLean& y = leans[1];
    const double gx = (y.fan - x.fan * y.lean) / (1 - x.lean * y.lean);
    leans[0].along = gx;
    leans[1].along = x.fan - gx * x.lean;
  };
  alongFromFans();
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
    alongFromFans();
  }
  // A picture whose lines lean or fan out is turned, or seen in a slight
  // perspective: a scan or a photograph. Unless the lines of both axes lay
  // far enough apart to measure how they fan out, its perspective, which
  // moves a value's line by pixels over the plot and shrinks the scales
  // along the axes, is not known (on the chart corpus' scanned copies
  // without it axes were 1 to 6 px off with every label within half a
  // pixel), so no axis is set on it.
  const bool leaning = std::any_of(std::begin(leans), std::end(leans),
                                   [](const AxisLean& l) { return l != AxisLean{}; });
  for (Axis axis : {Axis::X, Axis::Y}) {
    LineResult& result = best[static_cast<int>(axis)];
    if (result.axis.Found() && !measured[static_cast<int>(axis)]) {
      // Nothing tells how the picture is turned: on a scan the fit would
      // miss by the turn over the plot's height.
      result.axis.problem = FindProblem::NoLean;
      result.axis.points.clear();
    } else if (result.axis.Found() && leaning && (!fanned[0] || !fanned[1])) {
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
