// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vantrel {
namespace {

// Checks byte for byte the text that exceptions carry, the ending that text gets for an error box,
// and the title derived from a program path. A table of named rows feeds one parameterised test:
// each row pairs a callable that throws with the message expected, and the test compares both
// accessors of the caught exception with it. The other tests call the functions directly on local
// tables or on one large input. No state passes between cases, so a new message needs only a new
// row with a name of its own.
struct MessageCase {
  const char* name;
  // Holds the throw itself rather than an exception object, so one table can carry unrelated
  // exception types and each is raised only inside the test's try block.
  std::function<void()> raise;
  std::string message;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MessageCase. A failing case is then shown by its name.
void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorMessage : public ::testing::TestWithParam<MessageCase> {};

// The handler takes the common base class by reference, so the derived object is not sliced. An
// exception of an unrelated type passes this handler and is reported by googletest as a failure.
TEST_P(ErrorMessage, IsVerbatimWithTheValueFilledIn) {
  try {
    GetParam().raise();
    FAIL() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
    // what() has to give the same text as Message(); this comparison goes by characters up to the
    // terminating NUL, not by pointer.
    EXPECT_STREQ(e.what(), GetParam().message.c_str());
  }
}

// The last argument turns each row's name into the test's suffix. googletest accepts only letters,
// digits and underscores there and requires the names to be distinct within the suite.
INSTANTIATE_TEST_SUITE_P(
    AllFailures, ErrorMessage,
    ::testing::Values(
        MessageCase{"convert", [] { throw EConvertError("12 "); }, "'12 ' は整数ではありません"},
        MessageCase{"convert_empty", [] { throw EConvertError(""); }, "'' は整数ではありません"},
        MessageCase{"convert_percent", [] { throw EConvertError("%d%s"); },
                    "'%d%s' は整数ではありません"},
        MessageCase{"div_by_zero", [] { throw EDivByZero(); }, "ゼロによる除算"},
        MessageCase{"zero_divide", [] { throw EZeroDivide(); }, "0 による浮動小数点数除算"},
        MessageCase{"invalid_op", [] { throw EInvalidOp(); }, "不正な浮動小数点数演算命令"},
        MessageCase{"open", [] { throw EFOpenError("image.bmp"); },
                    "ファイル image.bmp は開けません"},
        MessageCase{"create", [] { throw EFCreateError("H_image.csv"); },
                    "ファイル H_image.csv を作成できません"},
        MessageCase{"create_empty_name", [] { throw EFCreateError(""); },
                    "ファイル  を作成できません"},
        MessageCase{"invalid_graphic", [] { throw EInvalidGraphic(); },
                    "ビットマップイメージが不正です"},
        MessageCase{"read", [] { throw EReadError(); }, "ストリームからの読み込みエラー"},
        MessageCase{"list_index", [] { throw EListIndexError(-5); },
                    "リストのインデックスが範囲を超えています (-5)"},
        MessageCase{"list_index_large", [] { throw EListIndexError(-2147483649LL); },
                    "リストのインデックスが範囲を超えています (-2147483649)"},
        // The program's own limit, in both languages at once, the numbers grouped.
        MessageCase{"table_too_large", [] { throw ETableTooLarge(536870916, 100000000); },
                    "表が大きすぎます: 536,870,916 セル (上限 100,000,000 セル) / The table "
                    "would need 536,870,916 cells; the limit is 100,000,000."},
        MessageCase{"table_too_large_groups", [] { throw ETableTooLarge(1000, 999); },
                    "表が大きすぎます: 1,000 セル (上限 999 セル) / The table would need 1,000 "
                    "cells; the limit is 999."},
        MessageCase{"table_too_large_int64_max",
                    [] { throw ETableTooLarge(9223372036854775807LL, 100000000); },
                    "表が大きすぎます: 9,223,372,036,854,775,807 セル (上限 100,000,000 セル) / "
                    "The table would need 9,223,372,036,854,775,807 cells; the limit is "
                    "100,000,000."},
        // PDF pages: the program's own messages, in both languages at once.
        MessageCase{"pdf_page_missing", [] { throw EPdfPageMissing("paper.pdf", 3, 5); },
                    "paper.pdf は 3 ページです。5 ページ目は表示できません / paper.pdf has 3 "
                    "pages; page 5 cannot be shown."},
        MessageCase{"pdf_page_missing_one_page", [] { throw EPdfPageMissing("a.pdf", 1, 2); },
                    "a.pdf は 1 ページです。2 ページ目は表示できません / a.pdf has 1 page; page "
                    "2 cannot be shown."},
        MessageCase{"pdf_encrypted", [] { throw EPdfEncrypted("paper.pdf"); },
                    "paper.pdf は暗号化されているため表示できません / paper.pdf is encrypted and "
                    "cannot be shown."},
        MessageCase{"pdf_damaged", [] { throw EPdfDamaged("paper.pdf"); },
                    "paper.pdf は壊れています / paper.pdf is damaged and cannot be shown."}),
    [](const auto& info) { return std::string(info.param.name); });

// The conversion error quotes at most 200 characters of the text, then "…";
// characters are whole UTF-8 sequences, and a byte that starts none counts as
// one.
TEST(ConvertErrorQuote, StopsAfterTwoHundredCharactersWithoutCuttingOneInTwo) {
  // Repeats a piece, not a character: 67 copies of a three-byte piece are 201 bytes, and count as
  // 201 characters if no byte starts a valid sequence.
  const auto times = [](int n, const std::string& piece) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      text += piece;
    }
    return text;
  };
  const std::string a = "\xE3\x81\x82";          // あ, three bytes
  const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes
  struct Case {
    const char* name;
    std::string text;
    std::string quoted;
  };
  // Rows sit on either side of the limit. In surrogateBytes, 66 pieces give 198 single-byte
  // characters and two more bytes make 200, so the quote ends inside the 67th piece. In
  // sequenceCutShort, 199 letters plus the lone lead byte make 200, and the byte after it is
  // dropped.
  const Case cases[] = {
      {"ascii200", times(200, "7"), times(200, "7")},
      {"ascii201", times(201, "7"), times(200, "7") + "…"},
      {"kana200", times(200, a), times(200, a)},
      {"kana201", times(201, a), times(200, a) + "…"},
      // The 200th character's bytes run past byte 200: it is kept whole.
      {"kanaAfterAscii", times(199, "x") + a + "yz", times(199, "x") + a + "…"},
      {"fourByteAtTheCut", times(199, "x") + emoji + emoji, times(199, "x") + emoji + "…"},
      {"twoByteAtTheCut", times(199, "x") + "\xC3\xA9\xC3\xA9", times(199, "x") + "\xC3\xA9…"},
      {"invalidBytes", times(300, "\xFF"), times(200, "\xFF") + "…"},
      // A lead byte without its continuation bytes is one character per byte.
      {"sequenceCutShort", times(199, "x") + "\xE3\x81" + "z", times(199, "x") + "\xE3…"},
      {"overlongSlash", times(100, "\xC0\xAF") + "!", times(100, "\xC0\xAF") + "…"},
      {"surrogateBytes", times(67, "\xED\xA0\x80"), times(66, "\xED\xA0\x80") + "\xED\xA0…"},
      {"markupIsKept", "<b>7</b>", "<b>7</b>"},
      {"nulBytes", std::string(201, '\0'), std::string(200, '\0') + "…"},
  };
  for (const Case& c : cases) {
    // Both sides are std::string, so the comparison goes by length and the NUL row is checked in
    // full.
    EXPECT_EQ(EConvertError(c.text).Message(), "'" + c.quoted + "' は整数ではありません") << c.name;
  }
}

TEST(ConvertErrorQuote, AFiftyMegabyteTextGivesAShortMessage) {
  // 50 << 20 is 52,428,800 bytes, of which only the first 200 may reach the message.
  const std::string huge(std::size_t{50} << 20, '8');
  EXPECT_EQ(EConvertError(huge).Message(), "'" + std::string(200, '8') + "…' は整数ではありません");
}

TEST(ErrorBoxText, AddsAFullStopUnlessTheMessageEndsInSpaceToFullStop) {
  // The range is 0x20 to 0x2E, tested on the last byte: ')' is 0x29 and '-' is 0x2D, so both stay
  // as they are, while a tab (0x09) lies below and '/' (0x2F) just above. Japanese endings are
  // UTF-8 bytes of 0x80 or more and so get the full stop.
  const std::pair<std::string, std::string> cases[] = {
      {"ゼロによる除算", "ゼロによる除算."},
      {"リストのインデックスが範囲を超えています (-5)",
       "リストのインデックスが範囲を超えています (-5)"},
      {"'x' は整数ではありません", "'x' は整数ではありません."},
      {"done.", "done."},
      {"stop!", "stop!"},
      {"ends in space ", "ends in space "},
      {"quote\"", "quote\""},
      {"dash-", "dash-"},
      {"slash/", "slash/."},  // '/' follows '.' in ASCII
      {"digit0", "digit0."},
      {"tab\t", "tab\t."},
      {"", "."},
  };
  for (const auto& [message, text] : cases) {
    EXPECT_EQ(ErrorBoxText(message), text) << message;
  }
}

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotInTitleCase) {
  // The folder part goes first, then the first dot cuts: "/opt/my.tools/Trace.Tool.exe" becomes
  // "Trace.Tool.exe", then "Trace". The dot in the folder name must not count. A name that starts
  // with a dot leaves nothing, and capitals after the first letter are lowered.
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/local/bin/vantrel", "Vantrel"},
      {"vantrel", "Vantrel"},
      {"./VANTREL.bin", "Vantrel"},
      {"/opt/my.tools/Trace.Tool.exe", "Trace"},
      {"/home/u/project1", "Project1"},
      {"/bin/.hidden", ""},
      {"", ""},
  };
  for (const auto& [path, title] : cases) {
    EXPECT_EQ(ApplicationTitle(path), title) << path;
  }
}

}  // namespace
}  // namespace vantrel
