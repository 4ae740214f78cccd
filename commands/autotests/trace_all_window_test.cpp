// SPDX-License-Identifier: GPL-3.0-or-later
// "Trace all curves" through the real window: three curves drawn with Qt's
// painter come into the lines from the current one on, in the legend's order
// where there is a legend and top to bottom at their left ends where there is
// none; the question before lines that hold heights are written over; the
// whole command one step of the history and one record of the journal; Cancel
// while it works leaves everything as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/trace_all.h"
#include "model/journal.h"
#include "model/line_labels_file.h"
#include "model/table_file.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/progress.h"
#include "platform/core/text_reader.h"
#include "platform/widgets/corner_notes.h"
#include "run/session.h"
#include "support/form_fixture.h"
#include "support/modal_box.h"
#include "ui/texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 400;
constexpr int kHeight = 260;

struct DrawnCurve {
  QRgb color;
  double (*row)(double x);  // the centre row at x, from the top
  const char* name;
};

// Top to bottom at the left end: blue, green, red. The legend lists them
// green, red, blue.
const DrawnCurve kCurves[] = {
    {0x1F77B4, [](double x) { return 60 + 30 * std::sin(x / 50); }, "blue"},
    {0x2CA02C, [](double x) { return 130 - 0.1 * x; }, "green"},
    {0xD62728, [](double x) { return 200 - 40 * std::sin(x / 70); }, "red"},
};
const int kLegendOrder[] = {1, 2, 0};

// Reads the legend's entries in turn as the names given, whatever it is shown.
class NamesReader : public TextReader {
 public:
  explicit NamesReader(std::vector<std::string> names) : names_(std::move(names)) {}
  std::string ReadLine(const GreyImage& line, TextSet) override {
    read_ += line.width > 0 ? 1 : 0;
    return next_ < names_.size() ? names_[next_++] : std::string();
  }
  int read_ = 0;

 private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
};

class TraceAllWindowTest : public testing::FormTest {
 protected:
  ~TraceAllWindowTest() override { SetProgressDelayForTests(0); }

  // The chart as a plotting program draws one: a frame, the curves 2 pixels
  // wide and antialiased, and with `legend` a framed legend at the top right.
  void StartWithChart(bool legend) {
    QImage chart(kWidth, kHeight, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter painter(&chart);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRectF(20.5, 10.5, kWidth - 41, kHeight - 21));
    for (const DrawnCurve& curve : kCurves) {
      QPainterPath path;
      path.moveTo(21, curve.row(21));
      for (double x = 22; x <= kWidth - 21; x += 1) {
        path.lineTo(x, curve.row(x));
      }
      painter.setPen(QPen(QColor::fromRgb(curve.color), 2));
      painter.drawPath(path);
    }
    if (legend) {
      const QRectF box(kWidth - 130, 16, 100, 62);
      painter.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
      painter.setBrush(Qt::white);
      painter.drawRect(box);
      for (int k = 0; k < 3; ++k) {
        const DrawnCurve& curve = kCurves[kLegendOrder[k]];
        const double y = box.top() + 12 + 19 * k;
        painter.setPen(QPen(QColor::fromRgb(curve.color), 2));
        painter.drawLine(QPointF(box.left() + 8, y), QPointF(box.left() + 36, y));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(box.left() + 44, y + 4), QString::fromUtf8(curve.name));
      }
    }
    painter.end();
    // The content, not the name, tells the kind.
    ASSERT_TRUE(chart.save(QString::fromStdString((dir() / "image.bmp").string()), "PNG"));
    StartShown();
    // No words read, unless a test asks for them.
    form().SetTextReader(std::make_unique<NamesReader>(std::vector<std::string>{}));
  }

  // Whether line `line` holds the heights of the curve at most of its
  // columns and none off it.
  void ExpectLineOf(int line, const DrawnCurve& curve) {
    int on = 0;
    for (int col = 1; col < table().ColCount(); ++col) {
      const std::optional<std::int32_t> height = TryStrToInt(CellText(col, line));
      if (!height) {
        continue;
      }
      const double x = double(col - 1) * 10;
      EXPECT_LE(std::abs(kHeight - *height - curve.row(x)), 2.0)
          << "line " << line << " at x " << x << " is not " << curve.name;
      ++on;
    }
    EXPECT_GE(on, 25) << "line " << line << " holds too little of " << curve.name;
  }

  std::string Table() { return BuildTableText(table()); }
};

TEST_F(TraceAllWindowTest, LinesComeInTheLegendsOrderWithTheirCurvesColoursAndNames) {
  StartWithChart(/*legend=*/true);
  auto reader =
      std::make_unique<NamesReader>(std::vector<std::string>{" green ", "blue, dashed", "|"});
  NamesReader& names = *reader;
  form().SetTextReader(std::move(reader));
  Find<QAction>("TraceAllCurves1")->trigger();
  // The legend's three entries read, in its order; what reads as no word
  // names no line.
  EXPECT_EQ(names.read_, 3);
  EXPECT_EQ(session().PointLabels.Name(1), "green");
  EXPECT_EQ(session().PointLabels.Name(2), "blue, dashed");
  EXPECT_EQ(session().PointLabels.Name(3), "");
  ASSERT_TRUE(dialogs().Errors().empty());
  for (int k = 0; k < 3; ++k) {
    ExpectLineOf(1 + k, kCurves[kLegendOrder[k]]);
    // Each line remembers its curve's colour, about as drawn.
    const std::uint32_t color = session().PointLabels.Color(1 + k);
    const std::uint32_t drawn = kCurves[kLegendOrder[k]].color;
    for (const int shift : {16, 8, 0}) {
      EXPECT_NEAR(int((color >> shift) & 0xFF), int((drawn >> shift) & 0xFF), 40)
          << "line " << 1 + k;
    }
  }
  EXPECT_TRUE(LinesHoldHeights(table(), 1, 3));
  EXPECT_FALSE(LinesHoldHeights(table(), 4, 4));
  // The colours are kept beside the table, which keeps its format.
  const SetLabels stored = LoadLineLabels((dir() / "image-lines.csv").string());
  EXPECT_EQ(stored.Given(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(stored.Color(1), session().PointLabels.Color(1));
  EXPECT_EQ(stored.Name(2), "blue, dashed");
  EXPECT_EQ(Find<CornerNotes>("PictureNotes")->Text(Qt::BottomRightCorner).left(15),
            QStringLiteral("Traced 3 curves"));
}

TEST_F(TraceAllWindowTest, WithoutALegendLinesGoTopToBottomAtTheLeftFromTheCurrentLine) {
  StartWithChart(/*legend=*/false);
  TypeCurrentLine("3");
  Find<QAction>("TraceAllCurves1")->trigger();
  ASSERT_TRUE(dialogs().Errors().empty());
  EXPECT_FALSE(LinesHoldHeights(table(), 1, 2));
  for (int k = 0; k < 3; ++k) {
    ExpectLineOf(3 + k, kCurves[k]);
  }
}

TEST_F(TraceAllWindowTest, AsksBeforeWritingOverLinesThatHoldHeights) {
  StartWithChart(/*legend=*/false);
  table().SetCell(5, 2, "77");
  const std::string before = Table();

  // No (the default): nothing changes, nothing is written.
  Find<QAction>("TraceAllCurves1")->trigger();
  ASSERT_EQ(dialogs().Questions(),
            (std::vector<std::string>{TraceAllQuestion(1, 3, {2}, Language::English)}));
  EXPECT_EQ(dialogs().shown().back().byDefault, DefaultAnswer::No);
  EXPECT_EQ(Table(), before);
  EXPECT_FALSE(fs::exists(dir() / "image-lines.csv"));

  // Yes: the lines are the curves', the old height gone.
  dialogs().QueueAnswer(true);
  Find<QAction>("TraceAllCurves1")->trigger();
  EXPECT_NE(CellText(5, 2), "77");
  ExpectLineOf(2, kCurves[1]);

  // Empty lines are written without a question.
  dialogs().Clear();
  TypeCurrentLine("4");
  Find<QAction>("TraceAllCurves1")->trigger();
  EXPECT_TRUE(dialogs().Questions().empty());
  ExpectLineOf(6, kCurves[2]);
}

TEST_F(TraceAllWindowTest, TheWholeCommandIsOneStepAndOneJournalRecord) {
  StartWithChart(/*legend=*/true);
  const std::string before = Table();
  Find<QAction>("TraceAllCurves1")->trigger();
  const std::string traced = Table();
  ASSERT_NE(traced, before);
  EXPECT_EQ(Find<QAction>("Undo1")->text().toStdString(), "&Undo Trace all curves");

  const std::string journal = ReadText(".image.csv.journal");
  EXPECT_EQ(ReadJournal(journal, "image.csv").steps.size(), 1u);

  Find<QAction>("Undo1")->trigger();
  EXPECT_EQ(Table(), before);
  EXPECT_FALSE(Find<QAction>("Undo1")->isEnabled());
  EXPECT_TRUE(session().PointLabels.Given().empty()) << "the colours go with the lines";
  EXPECT_FALSE(fs::exists(dir() / "image-lines.csv"));
  Find<QAction>("Redo1")->trigger();
  EXPECT_EQ(Table(), traced);
  EXPECT_EQ(LoadLineLabels((dir() / "image-lines.csv").string()).Given(),
            (std::vector<int>{1, 2, 3}));
}

TEST_F(TraceAllWindowTest, CancelWhileItWorksLeavesEverythingAsItWas) {
  StartWithChart(/*legend=*/true);
  const std::string before = Table();
  QObject owner;
  bool cancelled = false;
  std::string label;
  testing::WhenModalOpen(&owner, [&](QWidget* box) {
    if (auto* dialog = qobject_cast<QProgressDialog*>(box)) {
      label = dialog->labelText().toStdString();
      dialog->cancel();
      cancelled = true;
    }
  });
  SetProgressDelayForTests(20000);
  Find<QAction>("TraceAllCurves1")->trigger();
  SetProgressDelayForTests(0);

  ASSERT_TRUE(cancelled) << "no progress dialog";
  EXPECT_EQ(label, WorkText(Work::kTraceAll, Language::English));
  EXPECT_EQ(Table(), before);
  EXPECT_FALSE(Find<QAction>("Undo1")->isEnabled()) << "nothing to take back";
  EXPECT_TRUE(dialogs().Errors().empty()) << "a stop is no failure";
  EXPECT_FALSE(fs::exists(dir() / "image-lines.csv"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace vantrel
