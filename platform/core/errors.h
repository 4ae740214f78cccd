// Failures that handlers raise and the handler guard reports in the error box.
// Each class carries its message verbatim, the same in both interface languages.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vantrel {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// A text that is not a number: "'%s' は整数ではありません". A text of more than
// 200 characters is quoted by its first 200 and "…" (a valid UTF-8 sequence is
// one character and is never cut, any other byte counts as one).
class EConvertError : public Exception {
 public:
  explicit EConvertError(std::string_view text);
};

// Integer division by zero: "ゼロによる除算".
class EDivByZero : public Exception {
 public:
  EDivByZero();
};

// Floating-point division of a non-zero value by zero: "0 による浮動小数点数除算".
class EZeroDivide : public Exception {
 public:
  EZeroDivide();
};

// Floating-point invalid operation, such as 0 / 0: "不正な浮動小数点数演算命令".
class EInvalidOp : public Exception {
 public:
  EInvalidOp();
};

// A file that cannot be opened for reading: "ファイル %s は開けません".
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(std::string_view fileName);
};

// A file that cannot be created or replaced: "ファイル %s を作成できません".
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(std::string_view fileName);
};

// A picture file that is not a valid bitmap: "ビットマップイメージが不正です".
class EInvalidGraphic : public Exception {
 public:
  EInvalidGraphic();
};

// A picture file that is cut short: "ストリームからの読み込みエラー".
class EReadError : public Exception {
 public:
  EReadError();
};

// A negative row or column: "リストのインデックスが範囲を超えています (%d)".
class EListIndexError : public Exception {
 public:
  explicit EListIndexError(long long index);
};

// A command whose table would hold more cells (ColCount times RowCount) than
// the limit allows, refused before anything changes. The platform's other
// messages are Japanese only; this one is the program's own limit, so it says
// it in both interface languages at once: "表が大きすぎます: %d セル (上限 %d
// セル) / The table would need %d cells; the limit is %d.", the numbers
// grouped by commas.
class ETableTooLarge : public Exception {
 public:
  ETableTooLarge(std::int64_t cells, std::int64_t limit);
  std::int64_t Cells() const { return cells_; }

 private:
  std::int64_t cells_;
};

// A PDF page that the file does not have, said in both interface languages as
// ETableTooLarge does: "paper.pdf は 3 ページです。5 ページ目は表示できません /
// paper.pdf has 3 pages; page 5 cannot be shown."
class EPdfPageMissing : public Exception {
 public:
  EPdfPageMissing(std::string_view fileName, int pages, int page);
};

// A PDF that asks for a password: "paper.pdf は暗号化されているため表示できません /
// paper.pdf is encrypted and cannot be shown."
class EPdfEncrypted : public Exception {
 public:
  explicit EPdfEncrypted(std::string_view fileName);
};

// A PDF whose structure cannot be read or whose page cannot be drawn:
// "paper.pdf は壊れています / paper.pdf is damaged and cannot be shown."
class EPdfDamaged : public Exception {
 public:
  explicit EPdfDamaged(std::string_view fileName);
};

// The text of the error box: the message, followed by "." unless its last
// character is one of the ASCII characters from the space to the full stop.
std::string ErrorBoxText(std::string_view message);

// The application title from the program file's path: the file name without
// folder, cut at its first dot, every letter after the first in lower case.
// A lower-case first letter is raised, so "vantrel" gives "Vantrel" (ASCII
// letters only; others are kept as they are).
std::string ApplicationTitle(std::string_view programPath);

}  // namespace vantrel
