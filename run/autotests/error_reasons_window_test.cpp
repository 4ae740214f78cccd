// SPDX-License-Identifier: GPL-3.0-or-later
// The error box's second line, which file and why, below its fixed message:
// for each kind of file that cannot be used, named on the command line and
// dropped onto the window (the way in that Ctrl+O and the recent pictures
// share), and for a table cell that is no number; in English and in
// Japanese, the language of the picture's folder.
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "model/picture_source.h"
#include "platform/core/byte_fields.h"
#include "platform/widgets/image_view.h"
#include "support/child_process.h"
#include "support/container_bytes.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;  // "..."s keeps embedded NUL bytes
using Texts = std::vector<std::string>;

std::string Png(std::uint32_t width, std::uint32_t height, const std::string& idat) {
  return "\x89PNG\r\n\x1A\n"s +
         PngChunk("IHDR", Be32Bytes(width) + Be32Bytes(height) + "\x08\x02\x00\x00\x00"s) +
         PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

// Its IDAT chunk of 1,000 bytes ends at byte 8 + 25 + 1,012 = 1,045.
std::string CutShortPng() {
  return Png(40, 30, std::string(1000, '\x55')).substr(0, 500);
}

struct BadFileCase {
  const char* name;
  const char* file;  // in charts/
  std::function<void(const fs::path&)> make;
  const char* message;  // the fixed first line; {F} stands for the file as named
  const char* english;  // the second line
  const char* japanese;
  bool unreadable = false;  // made so for a user who is not root
};

const BadFileCase kBadFiles[] = {
    {"CutShortPng", "chart.png", [](const fs::path& p) { WriteFile(p, CutShortPng()); },
     "ストリームからの読み込みエラー.",
     "{F} ends before its picture data does: it has 500 bytes, and needs at least 1,045. It "
     "may have been cut off while it was copied or downloaded.",
     "{F} は画像のデータの途中で終わっています。ファイルは 500 バイトで、少なくとも 1,045 "
     "バイト必要です。コピーかダウンロードの途中で切れたのかもしれません。"},
    {"TextNamedPng", "notes.png",
     [](const fs::path& p) { WriteFile(p, "Hello, this is not a picture.\n"); },
     "ビットマップイメージが不正です.",
     "{F} is not a picture of any kind Vantrel reads (it begins with text: \u201cHello, this is "
     "not a pic\u2026\u201d). Vantrel reads BMP, PNG, JPEG, GIF, TIFF, WebP and PDF.",
     "{F} は Vantrel が読める種類の画像ではありません (先頭はテキスト「Hello, this is not a "
     "pic\u2026」です)。Vantrel が読めるのは BMP、PNG、JPEG、GIF、TIFF、WebP、PDF です。"},
    // The header alone: the size is refused before any pixel is decoded.
    {"HugePng", "big.png", [](const fs::path& p) { WriteFile(p, Png(30000, 30000, "\x78"s)); },
     "ビットマップイメージが不正です.",
     "{F} is 30000 by 30000 pixels (900,000,000); Vantrel opens pictures of at most "
     "268,435,456 pixels. Scale it down to open it.",
     "{F} は 30000 × 30000 ピクセル (900,000,000) です。Vantrel が開ける画像は 268,435,456 "
     "ピクセルまでです。縮小してから開いてください。"},
    {"DamagedPng", "scrambled.png",
     [](const fs::path& p) { WriteFile(p, Png(40, 30, std::string(20, '\x55'))); },
     "ビットマップイメージが不正です.",
     "{F} is a PNG file, but it is damaged or uses a form of PNG that Vantrel cannot decode.",
     "{F} は PNG ファイルですが、壊れているか、Vantrel が読めない形式の PNG です。"},
    {"Empty", "empty.png", [](const fs::path& p) { WriteFile(p, ""); },
     "ストリームからの読み込みエラー.", "{F} is empty (0 bytes).", "{F} は空です (0 バイト)。"},
    {"Folder", "x.png", [](const fs::path& p) { fs::create_directory(p); },
     "ファイル {F} は開けません.", "{F} is a folder, not a picture.",
     "{F} はフォルダで、画像ではありません。"},
    {"Missing", "gone.png", [](const fs::path&) {}, "ファイル {F} は開けません.",
     "{F} does not exist.", "{F} が見つかりません。"},
    {"Unreadable", "scan.png",
     [](const fs::path& p) {
       WriteFile(p, CutShortPng());
       fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
     },
     "ファイル {F} は開けません.", "{F} cannot be read: {E}.", "{F} を読み込めません: {E}。", true},
    // The picture shows; the redraw after the table is read meets the cell.
    {"CellThatIsNoNumber", "chart.bmp",
     [](const fs::path& p) {
       WriteFile(p.parent_path() / "chart.csv",
                 ",0,10,20,30,40,\r\n1,5,6,7,8,9,\r\n2,1,2,abc,4,5,\r\n");
     },
     "'abc' は整数ではありません.",
     "chart.csv, line 3, column 4: the cell is not a whole number. In the table it is row 2 at "
     "x 20; type a number there or clear it.",
     "chart.csv の 3 行目 4 列目: セルが整数ではありません。表の 2 行目、x 20 "
     "のセルです。数値を入力するか、消去してください。"},
};

std::string Fill(std::string text, const std::string& file) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{F}", file},
                                    {"{E}", std::generic_category().message(EACCES)}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

enum class WayIn { kCommandLine, kDropped };

class ErrorReasonsTest : public FormTest {
 protected:
  // charts/ holds the case's file, a good picture beside it and, for
  // Japanese, the language marker.
  void Prepare(const BadFileCase& c, Language language) {
    fs::current_path(dir().path());
    fs::remove_all(dir() / "charts");
    fs::create_directory(dir() / "charts");
    WritePicture(40, 30, "charts/good.bmp");
    WritePicture(40, 30, "charts/chart.bmp");
    if (language == Language::Japanese) {
      WriteText("charts/jp.txt", "");
    }
    c.make(dir() / "charts" / c.file);
    // Another user may enter both folders and read all but the unreadable file.
    const fs::perms entered =
        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir().path(), entered);
    fs::permissions(dir() / "charts", entered);
  }

  // What the error box showed, against the case; "" when it is right.
  std::string Problems(const BadFileCase& c, Language language, WayIn way) {
    std::string named;
    if (way == WayIn::kCommandLine) {
      named = std::string("charts/") + c.file;
      Start(EnterPictureFolder(named, 1, 150));
    } else {
      Start(EnterPictureFolder("charts/good.bmp", 1, 150));
      dialogs().Clear();
      named = (dir() / "charts" / c.file).string();
      DropFile(named);
    }
    const Texts message{Fill(c.message, named)};
    const Texts reason{Fill(language == Language::Japanese ? c.japanese : c.english, named)};
    std::string problems;
    if (dialogs().Errors() != message) {
      problems += "first lines: " + Joined(dialogs().Errors()) + "; ";
    }
    if (dialogs().ErrorReasons() != reason) {
      problems += "second lines: " + Joined(dialogs().ErrorReasons()) + "; ";
    }
    if (!dialogs().Messages().empty()) {
      problems += "a message: " + dialogs().Messages()[0] + "; ";
    }
    return problems;
  }

  static std::string Joined(const Texts& texts) {
    std::string all;
    for (const std::string& text : texts) {
      all += "[" + text + "]";
    }
    return all;
  }
};

TEST_F(ErrorReasonsTest, TheSecondLineSaysWhichFileAndWhyInTheFoldersLanguage) {
  std::string skipped;
  for (const WayIn way : {WayIn::kCommandLine, WayIn::kDropped}) {
    for (const Language language : {Language::English, Language::Japanese}) {
      for (const BadFileCase& c : kBadFiles) {
        SCOPED_TRACE(std::string(c.name) + (way == WayIn::kDropped ? ", dropped" : ", named") +
                     (language == Language::Japanese ? ", Japanese" : ", English"));
        Prepare(c, language);
        if (!c.unreadable) {
          EXPECT_EQ(Problems(c, language, way), "");
          dialogs().Clear();
          continue;
        }
        // Root reads every file: the window runs as nobody.
        const ChildOutcome outcome =
            RunInChild(ChildUser::kNobody, [&] { return Problems(c, language, way); });
        if (outcome.skipped) {
          skipped = outcome.skipReason;
          continue;
        }
        EXPECT_EQ(outcome.problems, "");
      }
    }
  }
  if (!skipped.empty()) {
    GTEST_SKIP() << "the unreadable file was not checked: " << skipped;
  }
}

// A box without a reason of its own keeps its one line.
TEST_F(ErrorReasonsTest, AFailureWithoutAFileHasNoSecondLine) {
  WritePicture(40, 30);
  dialogs().QueueInput("abc");  // the reference lines asked for at start
  Start();
  EXPECT_EQ(dialogs().Errors(), Texts{"'abc' は整数ではありません."});
  EXPECT_EQ(dialogs().ErrorReasons(), Texts{""});
}

}  // namespace
}  // namespace vantrel::testing
