// The words made from the model's codes and values: each axes problem's
// message, said in both languages at once, and the caption of a named picture.
#include "ui/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

AxesFault Fault(AxesProblem problem, Axis axis, double value = 0) {
  AxesFault fault;
  fault.problem = problem;
  fault.axis = axis;
  fault.value = value;
  return fault;
}

TEST(AxesFaultMessage, SaysEachProblemInBothLanguagesNamingTheAxis) {
  using enum AxesProblem;
  const std::pair<AxesFault, const char*> cases[] = {
      {Fault(TooFewPoints, Axis::X),
       "X軸: 点が 2 つ以上必要です / X axis: needs at least two points"},
      {Fault(SameColumn, Axis::X),
       "X軸: 2 点が同じ x の列にあります / X axis: the two points are in the same pixel column"},
      {Fault(SameHeight, Axis::Y),
       "Y軸: 2 点が同じ高さにあります / Y axis: the two points are at the same height"},
      {Fault(OnOneLine, Axis::Y),
       "Y軸: 3 点以上が一直線上にあります。1 点を消すか、線から外れた点を加えてください / Y axis: "
       "three or more points on one line give no plane; delete one or add one off that line"},
      {Fault(SameValue, Axis::X),
       "X軸: すべての点が同じ値です / X axis: all points have the same value"},
      {Fault(NotAboveZero, Axis::Y, -0.5),
       "Y軸: 対数軸の値は 0 より大きくなければなりません (-0.5) / Y axis: a logarithmic axis takes "
       "only values above 0, not -0.5"},
  };
  for (const auto& [fault, message] : cases) {
    EXPECT_EQ(AxesFaultMessage(fault), message);
  }
  AxesFault line;
  line.problem = UnreadableLine;
  line.line = 2;
  line.lineText = "x 20 10 zero";
  EXPECT_EQ(AxesFaultMessage(line),
            "軸の値のファイルの 2 行目が読めません / line 2 of the axes file cannot be read: "
            "\"x 20 10 zero\"");
}

TEST(NamedPictureCaption, NamesTheFileThePageAndTheProgram) {
  EXPECT_EQ(NamedPictureCaption("scan.png", 0), "scan.png \u2014 Vantrel");
  EXPECT_EQ(NamedPictureCaption("paper.pdf", 3), "paper.pdf (page 3) \u2014 Vantrel");
  // A name that kept its folder (the folder could not be entered) shows bare.
  EXPECT_EQ(NamedPictureCaption("gone/scan.png", 0), "scan.png \u2014 Vantrel");
}

}  // namespace
}  // namespace vantrel
