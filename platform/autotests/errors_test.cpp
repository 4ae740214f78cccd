/*
 * Pins the exact texts that the exceptions carry by comparing them with strings written out in
 * full. A case holds a callable that throws, and the parameterized test runs it, catches the
 * result through the Exception base and reads the text both ways. Two table-driven tests then
 * cover the error box text and the title derived from a program path.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vantrel {
namespace {

struct MessageCase {
  const char* name;
  // Held as a callable so that the throw happens inside the test's try block and not while the
  // suite's values are built.
  std::function<void()> raise;
  std::string message;
};

// GoogleTest finds this overload through the parameter's namespace and shows the case by name in
// its reports.
void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessage, IsVerbatimWithTheValueFilledIn) {
  try {
    GetParam().raise();
    FAIL() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
    // Compares characters, not pointers, so what() may return storage of its own.
    EXPECT_STREQ(e.what(), GetParam().message.c_str());
  }
}

// The last argument turns each case's name into a test name suffix, so names must be unique and
// hold only letters, digits and underscores. The value "%d%s" must come out unchanged, not be
// taken as format directives, and -2147483649 is one below the 32-bit minimum, so the index must
// travel as 64 bits.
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
                    "100,000,000."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorBoxText, AddsAFullStopUnlessTheMessageEndsInSpaceToFullStop) {
  // The characters that suppress the full stop run from space (0x20) to '.' (0x2E): ')' is 0x29
  // and gets none, while tab (0x09) and '0' (0x30) lie outside and get one. The Japanese endings
  // are UTF-8 bytes above 0x7F, also outside.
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
  // The folder part goes first, so the dot in "my.tools" does not count; "Trace.Tool.exe" is then
  // cut at its first dot, not its last. A name that starts with a dot leaves nothing.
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
