/*
 * Builds the texts of the exceptions and of the box that shows them. Constructors with a variable
 * part pass it through the two helpers below before handing the finished text to the base class,
 * so a message is fixed once the exception exists. The last two functions work on plain strings
 * and prepare an error box's text and title.
 */
#include "platform/errors.h"

#include <string>

namespace vantrel {

namespace {

// Fills the single %s or %d of a message; the texts never hold another '%'.
std::string Fill(std::string_view pattern, std::string_view value) {
  // The pattern must hold a '%': without one, at + 2 would wrap round to 1 and repeat the pattern
  // from its second byte.
  const std::size_t at = pattern.find('%');
  std::string text;
  text.reserve(pattern.size() + value.size());
  text.append(pattern.substr(0, at));
  text.append(value);
  // Skips the '%' and its letter. The value is never searched, so a '%' in a file name stays as it
  // is.
  text.append(pattern.substr(at + 2));
  return text;
}

// Digits grouped by thousands: 100000000 gives "100,000,000".
std::string Grouped(std::int64_t value) {
  const std::string digits = std::to_string(value);
  // The sign is left out of the grouping, so -100000 gives "-100,000" and not "-,100,000".
  const std::size_t sign = digits[0] == '-' ? 1 : 0;
  std::string text = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) {
      text.push_back(',');
    }
    text.push_back(digits[i]);
  }
  return text;
}

}  // namespace

EConvertError::EConvertError(std::string_view text)
    : Exception(Fill("'%s' は整数ではありません", text)) {}

EDivByZero::EDivByZero() : Exception("ゼロによる除算") {}

EZeroDivide::EZeroDivide() : Exception("0 による浮動小数点数除算") {}

EInvalidOp::EInvalidOp() : Exception("不正な浮動小数点数演算命令") {}

EFOpenError::EFOpenError(std::string_view fileName)
    : Exception(Fill("ファイル %s は開けません", fileName)) {}

EFCreateError::EFCreateError(std::string_view fileName)
    : Exception(Fill("ファイル %s を作成できません", fileName)) {}

EInvalidGraphic::EInvalidGraphic() : Exception("ビットマップイメージが不正です") {}

EReadError::EReadError() : Exception("ストリームからの読み込みエラー") {}

EListIndexError::EListIndexError(long long index)
    : Exception(Fill("リストのインデックスが範囲を超えています (%d)", std::to_string(index))) {}

// The count is also kept as a number, so handlers need not parse it out of the text.
ETableTooLarge::ETableTooLarge(std::int64_t cells, std::int64_t limit)
    : Exception("表が大きすぎます: " + Grouped(cells) + " セル (上限 " + Grouped(limit) +
                " セル) / The table would need " + Grouped(cells) + " cells; the limit is " +
                Grouped(limit) + "."),
      cells_(cells) {}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Messages that already end in punctuation (or a space) get no extra full stop.
  const bool endsInPunctuation = !text.empty() && text.back() >= ' ' && text.back() <= '.';
  // An empty message becomes ".". Japanese endings lie outside the range whether char is signed or
  // not, so they get the full stop too.
  if (!endsInPunctuation) {
    text.push_back('.');
  }
  return text;
}

std::string ApplicationTitle(std::string_view programPath) {
  const std::size_t slash = programPath.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  // Cuts at the first dot, not the last: "/opt/myTool.v2.bin" gives "myTool", then "Mytool".
  // Without a dot the whole name stays.
  name = name.substr(0, name.find('.'));
  std::string title(name);
  // ASCII only: the title must not depend on the user's locale.
  for (std::size_t i = 0; i < title.size(); ++i) {
    const char c = title[i];
    if (i == 0 && c >= 'a' && c <= 'z') {
      title[i] = static_cast<char>(c - 'a' + 'A');
    } else if (i > 0 && c >= 'A' && c <= 'Z') {
      title[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return title;
}

}  // namespace vantrel
