// SPDX-License-Identifier: GPL-3.0-or-later
// The words made from the model's codes and values: each axes problem's
// message, said in both languages at once, the caption of a named picture,
// and the error box's second line where the window tests meet none of its
// forms.
#include "ui/texts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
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

ErrorReason Named(ErrorReason reason, const std::string& file, FileRole role) {
  reason.file = file;
  reason.role = role;
  return reason;
}

// The forms the window tests do not meet: a file not named, the first bytes
// in hex, a missing end, a PDF page too large, a pipe, a cell read without
// its file.
TEST(ReasonText, SaysWhatIsKnownAndNamesWhatIsNot) {
  struct Case {
    ErrorReason reason;
    const char* english;
    const char* japanese;
  };
  ErrorReason pdf = TooLarge(20000, 20000, 268435456);
  pdf.kind = PictureKind::Pdf;
  const Case cases[] = {
      {Named(OpenFailure(ENOENT), "", FileRole::kAxes), "The axes file does not exist.",
       "軸の値のファイル が見つかりません。"},
      {Named(NotAPicture(std::string("\x00\x00\x01\x00\x01\x00", 6), 6), "icon.png",
             FileRole::kPicture),
       "icon.png is not a picture of any kind Vantrel reads (it begins with the bytes 00 00 01 00 "
       "01 00). Vantrel reads BMP, PNG, JPEG, GIF, TIFF, WebP and PDF.",
       "icon.png は Vantrel が読める種類の画像ではありません (先頭のバイト: 00 00 01 00 01 "
       "00)。Vantrel が読めるのは BMP、PNG、JPEG、GIF、TIFF、WebP、PDF です。"},
      {Named(CutShort(123456, 0), "photo.jpg", FileRole::kPicture),
       "photo.jpg ends before its picture data does: it has 123,456 bytes, and its end is "
       "missing. It may have been cut off while it was copied or downloaded.",
       "photo.jpg は画像のデータの途中で終わっています。ファイルは 123,456 "
       "バイトで、終わりの部分がありません。コピーかダウンロードの途中で切れたのかもしれません。"},
      {Named(pdf, "paper.pdf", FileRole::kPicture),
       "paper.pdf is 20000 by 20000 pixels (400,000,000); Vantrel opens pictures of at most "
       "268,435,456 pixels. Open the page at a lower resolution (--dpi).",
       "paper.pdf は 20000 × 20000 ピクセル (400,000,000) です。Vantrel が開ける画像は "
       "268,435,456 ピクセルまでです。低い解像度 (--dpi) でページを開いてください。"},
      {Named(NotARegularFile(S_IFIFO), "pipe.png", FileRole::kPicture),
       "pipe.png is not a regular file (it is a named pipe, a device or a socket) and cannot be "
       "read as a picture.",
       "pipe.png は通常のファイルではない (名前付きパイプ、デバイスなど) "
       "ので、画像として読めません。"},
      {BadCell(1, 4),
       "The table's cell in row 4 at x 0 is not a whole number; type a number there or clear it.",
       "表の 4 行目、x 0 のセルが整数ではありません。数値を入力するか、消去してください。"},
      {ErrorReason{}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReasonText(c.reason, Language::English), c.english);
    EXPECT_EQ(ReasonText(c.reason, Language::Japanese), c.japanese);
  }
}

}  // namespace
}  // namespace vantrel
