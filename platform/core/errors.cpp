#include "platform/core/errors.h"

#include <algorithm>
#include <string>

namespace vantrel {

namespace {

// Fills the single %s or %d of a message; the texts never hold another '%'.
std::string Fill(std::string_view pattern, std::string_view value) {
  const std::size_t at = pattern.find('%');
  std::string text;
  text.reserve(pattern.size() + value.size());
  text.append(pattern.substr(0, at));
  text.append(value);
  text.append(pattern.substr(at + 2));
  return text;
}

// Digits grouped by thousands: 100000000 gives "100,000,000".
std::string Grouped(std::int64_t value) {
  const std::string digits = std::to_string(value);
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

// Bytes in the valid UTF-8 sequence that starts `text`, or 0 when none does
// (an overlong form, a surrogate, beyond U+10FFFF, cut short, or a stray byte).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
  }
  return length;
}

// The text as the error box quotes it: its first kQuotedCharacters characters
// and "…" when there are more, so that a huge cell neither floods the box nor
// stalls its layout. A valid UTF-8 sequence is one character and is never cut;
// any other byte counts as one.
constexpr std::size_t kQuotedCharacters = 200;

std::string Quoted(std::string_view text) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++characters) {
    if (characters == kQuotedCharacters) {
      return std::string(text.substr(0, at)) + "…";
    }
    at += std::max<std::size_t>(1, Utf8SequenceLength(text.substr(at)));
  }
  return std::string(text);
}

}  // namespace

EConvertError::EConvertError(std::string_view text)
    : Exception(Fill("'%s' は整数ではありません", Quoted(text))) {}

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

ETableTooLarge::ETableTooLarge(std::int64_t cells, std::int64_t limit)
    : Exception("表が大きすぎます: " + Grouped(cells) + " セル (上限 " + Grouped(limit) +
                " セル) / The table would need " + Grouped(cells) + " cells; the limit is " +
                Grouped(limit) + "."),
      cells_(cells) {}

EPdfPageMissing::EPdfPageMissing(std::string_view fileName, int pages, int page)
    : Exception(std::string(fileName) + " は " + std::to_string(pages) + " ページです。" +
                std::to_string(page) + " ページ目は表示できません / " + std::string(fileName) +
                " has " + std::to_string(pages) + (pages == 1 ? " page" : " pages") + "; page " +
                std::to_string(page) + " cannot be shown.") {}

EPdfEncrypted::EPdfEncrypted(std::string_view fileName)
    : Exception(std::string(fileName) + " は暗号化されているため表示できません / " +
                std::string(fileName) + " is encrypted and cannot be shown.") {}

EPdfDamaged::EPdfDamaged(std::string_view fileName)
    : Exception(std::string(fileName) + " は壊れています / " + std::string(fileName) +
                " is damaged and cannot be shown.") {}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Messages that already end in punctuation (or a space) get no extra full stop.
  const bool endsInPunctuation = !text.empty() && text.back() >= ' ' && text.back() <= '.';
  if (!endsInPunctuation) {
    text.push_back('.');
  }
  return text;
}

std::string ApplicationTitle(std::string_view programPath) {
  const std::size_t slash = programPath.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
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
