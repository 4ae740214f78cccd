// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up offer of horizontal reference lines for a picture without a
// table file: the question, the lines written for each kind of answer, and the
// failures.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/grid_cells.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kLime = 0x00FF00;

struct Answer {
  const char* name;
  int height;  // of the 40-pixel-wide picture, which gives 6 columns
  std::optional<std::string> answer;
  int rowCount;  // afterwards
  int lines;     // written, at heights 1, step + 1, ...
  int step;
  std::string error;
  friend void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }
};

class ReferenceLinesTest : public testing::FormTest,
                           public ::testing::WithParamInterface<Answer> {};

TEST_P(ReferenceLinesTest, AnswerDecidesTheLines) {
  const Answer& a = GetParam();
  WritePicture(40, a.height);
  dialogs().QueueInput(a.answer);
  Start();

  const std::vector<ScriptedDialogs::Shown>& shown = dialogs().shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].kind, ScriptedDialogs::Shown::Input);
  EXPECT_EQ(shown[0].caption, "Holizonal Lines");
  EXPECT_EQ(shown[0].text, "if you need holizonal lines, input 10-15");
  EXPECT_EQ(dialogs().LastInput().initial, "");
  EXPECT_EQ(dialogs().Errors(), a.error.empty() ? Texts{} : Texts{a.error});

  const GridCells& cells = session().Cells;
  EXPECT_EQ(cells.RowCount(), a.rowCount);
  EXPECT_EQ(cells.ColCount(), 6);
  EXPECT_EQ(Find<TStringGrid>("StringGrid1")->FixedRows(), a.rowCount > 1 ? 1 : 0);
  EXPECT_EQ(Find<TStringGrid>("StringGrid1")->FixedCols(), 1);
  for (int r = 1; r <= a.lines; ++r) {
    const std::string h = std::to_string((r - 1) * a.step + 1);
    Texts row;
    for (int c = 0; c <= 5; ++c) {
      row.emplace_back(cells.Cell(c, r));
    }
    EXPECT_EQ(row, (Texts{std::to_string(r), h, h, h, h, h})) << "line " << r;
  }
  if (a.lines == 0) {
    for (int c = 1; c <= 5; ++c) {
      EXPECT_EQ(cells.Cell(c, 1), "") << "no line written, column " << c;
    }
  }
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Value(), 1) << "the current line is not changed";

  // The redraw shows line 1, the current line, along the bottom row in lime
  // and line 2 in red.
  const int bottom = a.height - 1;
  EXPECT_EQ(PixelAt(5, bottom), a.lines >= 1 ? kLime : kWhite);
  if (a.lines >= 2) {
    EXPECT_EQ(PixelAt(5, bottom - a.step), kRed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReferenceLinesTest,
    ::testing::Values(Answer{"Height305Answer10", 305, "10", 32, 31, 10, ""},
                      // The last of the 21 lines, at 301, lies above the picture's top row.
                      Answer{"Height300Answer15", 300, "15", 22, 21, 15, ""},
                      Answer{"HexAnswer", 305, "$A", 32, 31, 10, ""},
                      Answer{"LargerThanTheHeight", 305, "306", 2, 1, 306, ""},
                      Answer{"SmallerThanMinusTheHeight", 305, "-306", 2, 1, -306, ""},
                      // n = H div s is negative: only the header row is left, no longer fixed.
                      Answer{"Negative", 305, "-10", 1, 0, 0, ""},
                      Answer{"MinusTheHeight", 305, "-305", 1, 0, 0, ""},
                      Answer{"Zero", 305, "0", 5, 0, 0, "ゼロによる除算."},
                      Answer{"NotANumber", 305, "abc", 5, 0, 0, "'abc' は整数ではありません."},
                      Answer{"Decimal", 305, "12.5", 5, 0, 0, "'12.5' は整数ではありません."},
                      Answer{"Empty", 305, "", 5, 0, 0, ""},
                      Answer{"Cancelled", 305, std::nullopt, 5, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

using ReferenceLinesStartTest = testing::FormTest;

TEST_F(ReferenceLinesStartTest, LinesPastTheCellLimitAreRefusedAndTheTableKept) {
  // 1 pixel wide, so 2 columns; answer 1 asks for a line at every one of the
  // 50,000,000 pixel rows: 50,000,002 rows of 2 cells.
  WriteBlackPicture(1, 50'000'000);
  dialogs().QueueInput("1");
  Start();

  EXPECT_EQ(dialogs().Errors(),
            std::vector<std::string>{"表が大きすぎます: 100,000,004 セル (上限 100,000,000 セル) / "
                                     "The table would need 100,000,004 cells; the limit is "
                                     "100,000,000."});
  const GridCells& cells = session().Cells;
  EXPECT_EQ(cells.ColCount(), 2);
  EXPECT_EQ(cells.RowCount(), 5);
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(CellText(0, r), std::to_string(r));
    EXPECT_EQ(CellText(1, r), "") << "line " << r;
  }
  EXPECT_EQ(CellText(0, 5), "");
}

TEST_F(ReferenceLinesStartTest, NotOfferedWhenTheTableFileExists) {
  WritePicture(40, 305);
  WriteText("image.csv", ",0,10,20,30,40,\r\n1,5,,,,,\r\n");
  dialogs().QueueInput("10");
  Start();
  for (const ScriptedDialogs::Shown& s : dialogs().shown()) {
    EXPECT_NE(s.kind, ScriptedDialogs::Shown::Input) << s.caption;
  }
  EXPECT_EQ(session().Cells.RowCount(), 2);
  EXPECT_EQ(CellText(1, 1), "5");
}

}  // namespace
}  // namespace vantrel
