// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/errors.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/core/numbers.h"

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

// True when the bytes read as text: printable ASCII, tabs and line breaks, and
// whole UTF-8 sequences; a sequence cut off where `text` ends counts when the
// file goes on after it.
bool LooksLikeText(std::string_view text, bool cutOff) {
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text.substr(at));
      if (length == 0) {
        // At most three bytes of a sequence, up to the end: cut, not wrong.
        return cutOff && text.size() - at < 4 && c >= 0xC2 && c <= 0xF4 &&
               std::all_of(text.begin() + std::ptrdiff_t(at) + 1, text.end(),
                           [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; });
      }
      at += length;
      continue;
    }
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      return false;
    }
    if (c == 0x7F) {
      return false;
    }
    ++at;
  }
  return true;
}

}  // namespace

void ErrorReason::Concerns(std::string_view fileName, FileRole fileRole) {
  if (file.empty()) {
    file = fileName;
  } else if (file != fileName) {
    return;  // a deeper layer named another file
  }
  if (role == FileRole::kFile) {
    role = fileRole;
  }
}

ErrorReason OpenFailure(int systemError) {
  const Cause cause = systemError == ENOENT   ? Cause::kMissing
                      : systemError == EISDIR ? Cause::kFolder
                                              : Cause::kSystem;
  return {.cause = cause, .systemError = systemError};
}

ErrorReason NotARegularFile(unsigned mode) {
  return {.cause = S_ISDIR(mode) ? Cause::kFolder : Cause::kNotRegular};
}

ErrorReason ReadFailure(int systemError) {
  return {.cause = Cause::kSystem, .systemError = systemError};
}

ErrorReason CutShort(std::uint64_t bytesRead, std::uint64_t bytesNeeded) {
  return {.cause = Cause::kCutShort, .bytesRead = bytesRead, .bytesNeeded = bytesNeeded};
}

ErrorReason TooLarge(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
  return {.cause = Cause::kTooLarge, .width = width, .height = height, .maxPixels = maxPixels};
}

ErrorReason NotAPicture(std::string_view head, std::uint64_t fileSize) {
  const std::string_view kept = head.substr(0, kHeadBytes);
  const bool whole = fileSize <= kept.size();
  return {.cause = Cause::kNotAPicture,
          .head = std::string(kept),
          .headIsText = LooksLikeText(kept, !whole),
          .headIsWhole = whole};
}

ErrorReason Damaged(PictureKind kind) {
  return {.cause = Cause::kDamaged, .kind = kind};
}

ErrorReason BadCell(int column, int row) {
  return {.cause = Cause::kBadCell, .column = column, .row = row};
}

void ExplainPictureFailure(Exception& failure, std::string_view fileName, PictureKind kind) {
  ErrorReason& reason = failure.Reason();
  if (reason.cause == Cause::kNone && dynamic_cast<const EInvalidGraphic*>(&failure) != nullptr) {
    reason.cause = Cause::kDamaged;
    reason.kind = kind;
  }
  reason.Concerns(fileName, FileRole::kPicture);
}

EConvertError::EConvertError(std::string_view text)
    : Exception(Fill("'%s' は整数ではありません", Quoted(text))) {}

EDivByZero::EDivByZero() : Exception("ゼロによる除算") {}

EZeroDivide::EZeroDivide() : Exception("0 による浮動小数点数除算") {}

EInvalidOp::EInvalidOp() : Exception("不正な浮動小数点数演算命令") {}

EFOpenError::EFOpenError(std::string_view fileName, ErrorReason reason)
    : Exception(Fill("ファイル %s は開けません", fileName), std::move(reason)) {
  Reason().Concerns(fileName, FileRole::kFile);
}

EFCreateError::EFCreateError(std::string_view fileName)
    : Exception(Fill("ファイル %s を作成できません", fileName)) {}

EInvalidGraphic::EInvalidGraphic(ErrorReason reason)
    : Exception("ビットマップイメージが不正です", std::move(reason)) {}

EReadError::EReadError(ErrorReason reason)
    : Exception("ストリームからの読み込みエラー", std::move(reason)) {}

EListIndexError::EListIndexError(long long index)
    : Exception(Fill("リストのインデックスが範囲を超えています (%d)", std::to_string(index))) {}

ETableTooLarge::ETableTooLarge(std::int64_t cells, std::int64_t limit)
    : Exception("表が大きすぎます: " + GroupedDecimal(cells) + " セル (上限 " +
                GroupedDecimal(limit) + " セル) / The table would need " + GroupedDecimal(cells) +
                " cells; the limit is " + GroupedDecimal(limit) + "."),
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
