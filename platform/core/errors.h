// SPDX-License-Identifier: GPL-3.0-or-later
// Failures that handlers raise and the handler guard reports in the error box.
// Each class carries its message verbatim, the same in both interface
// languages, and may carry a reason: which file and why, as data. The reason
// is attached where the facts are known; a layer above that knows the file's
// name fills it in (catch by reference, fill in, rethrow). Only ui/texts puts
// a reason into words, the error box's second line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/core/picture_kind.h"

namespace vantrel {

enum class Cause {
  kNone,         // nothing more is known than the message says
  kMissing,      // no file by that name (ENOENT)
  kFolder,       // a folder stands under the file's name
  kNotRegular,   // a named pipe, device or socket stands under it
  kSystem,       // opening or reading failed with systemError
  kCutShort,     // the file ends after bytesRead bytes, before bytesNeeded (0: not known)
  kTooLarge,     // a picture of width by height pixels, more than maxPixels
  kNotAPicture,  // none of the kinds read; its first bytes are head
  kDamaged,      // a picture of `kind` that breaks its format's rules or its decoder refuses
  kBadCell,      // the table's cell (column, row) holds no whole number
};

// What the file is to the program, for the words that name it.
enum class FileRole { kFile, kPicture, kTable, kAxes };

// How many of a file's first bytes a reason keeps to show what it holds.
constexpr std::size_t kHeadBytes = 24;

struct ErrorReason {
  Cause cause = Cause::kNone;
  // The file as the user knows it (the name or path given); empty where the
  // throw site does not know it.
  std::string file = {};
  FileRole role = FileRole::kFile;
  int systemError = 0;
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesNeeded = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t maxPixels = 0;
  std::string head = {};    // at most kHeadBytes
  bool headIsText = false;  // printable text (UTF-8), as far as it goes
  bool headIsWhole = true;  // the file holds no more than head
  PictureKind kind = PictureKind::Bmp;
  int column = 0;
  int row = 0;

  // Names the file and what it is, where no deeper layer did.
  void Concerns(std::string_view fileName, FileRole fileRole);
};

// Why opening failed, from errno: missing, a folder, or the system's reason.
ErrorReason OpenFailure(int systemError);
// A file that cannot be read as a regular file: folder, pipe or device (the
// st_mode of its fstat).
ErrorReason NotARegularFile(unsigned mode);
ErrorReason ReadFailure(int systemError);
ErrorReason CutShort(std::uint64_t bytesRead, std::uint64_t bytesNeeded);
ErrorReason TooLarge(std::int64_t width, std::int64_t height, std::int64_t maxPixels);
// `head` is the file's start, up to kHeadBytes of it; `fileSize` all of it.
ErrorReason NotAPicture(std::string_view head, std::uint64_t fileSize);
ErrorReason Damaged(PictureKind kind);
ErrorReason BadCell(int column, int row);

class Exception : public std::exception {
 public:
  explicit Exception(std::string message, ErrorReason reason = {})
      : message_(std::move(message)), reason_(std::move(reason)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  const ErrorReason& Reason() const { return reason_; }
  ErrorReason& Reason() { return reason_; }

 private:
  std::string message_;
  ErrorReason reason_;
};

// Runs `work`; a failure is given the file it concerns where no deeper layer
// named one.
template <class Work>
decltype(auto) ConcerningFile(std::string_view fileName, FileRole role, Work&& work) {
  try {
    return work();
  } catch (Exception& e) {
    e.Reason().Concerns(fileName, role);
    throw;
  }
}

// Runs `work` on the cells of the table that the file `tableFile` holds (its
// current name when the work fails): a cell that is not a number is named by
// the file, where it is line row + 1, field column + 1.
template <class Work>
decltype(auto) CellsOfTable(const std::string& tableFile, Work&& work) {
  try {
    return work();
  } catch (Exception& e) {
    if (e.Reason().cause == Cause::kBadCell && !tableFile.empty()) {
      e.Reason().Concerns(tableFile, FileRole::kTable);
    }
    throw;
  }
}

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
// Its reason names the file unless it names another.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(std::string_view fileName, ErrorReason reason = {});
};

// A file that cannot be created or replaced: "ファイル %s を作成できません".
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(std::string_view fileName);
};

// A picture file that is not a valid bitmap: "ビットマップイメージが不正です".
class EInvalidGraphic : public Exception {
 public:
  explicit EInvalidGraphic(ErrorReason reason = {});
};

// A picture file that is cut short: "ストリームからの読み込みエラー".
class EReadError : public Exception {
 public:
  explicit EReadError(ErrorReason reason = {});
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

// A picture file's failure, from any of its readers: names the file where no
// deeper layer did, and gives a refusal without a cause of its own
// (EInvalidGraphic) the cause that the picture of `kind` is damaged.
void ExplainPictureFailure(Exception& failure, std::string_view fileName, PictureKind kind);

// The text of the error box: the message, followed by "." unless its last
// character is one of the ASCII characters from the space to the full stop.
std::string ErrorBoxText(std::string_view message);

// The application title from the program file's path: the file name without
// folder, cut at its first dot, every letter after the first in lower case.
// A lower-case first letter is raised, so "vantrel" gives "Vantrel" (ASCII
// letters only; others are kept as they are).
std::string ApplicationTitle(std::string_view programPath);

}  // namespace vantrel
