// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/texts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "model/conventions.h"
#include "platform/core/file_io.h"
#include "platform/core/numbers.h"

namespace vantrel {

namespace {

// Each entry is a control's name, its English and its Japanese caption. The name is also what
// StepName looks a command up by, spelling and case included. "&" marks the key; a Japanese
// caption has it in brackets at the end, which PlainCaption relies on. Keep the count in step with
// the entries: too many do not compile, but too few do, and leave entries at the end that are not
// filled in here.
constexpr std::array<CaptionText, 59> kCaptions{{
    {"Button1", "Load", "開く"},
    {"Button2", "Save", "保存"},
    {"Button3", "Line", "線引"},
    {"Button4", "culc", "計算"},
    {"Button5", "Begin(x,y)", "始点(x,y)"},
    {"Button6", "End(x,y)", "終点(x,y)"},
    {"Button7", "Safety", "安全装置"},
    {"Button8", "Horizontal", "横対称"},
    {"Button9", "Vertical", "縦対称"},
    {"RadioGroup1", "Line always", "常時線引"},
    {"GroupBox1", "Symmetry", "対称図作成"},
    {"After1", "&After", "後ろ側(&A)"},
    {"Before1", "&Before", "前側(&B)"},
    {"CrearData1", "clear &Data", "座標消去(&D)"},
    {"cRearLine1", "&Clear Line", "線消去(&C)"},
    {"Save1", "&Save", "保存(&S)"},
    {"Line1", "&Line", "線引(&L)"},
    {"PreviousLine1", "&Previous Line", "前の線(&P)"},
    {"NextLine1", "&Next Line", "次の線(&N)"},
    {"XAxisValue1", "&X axis value...", "X軸の値...(&X)"},
    {"YAxisValue1", "&Y axis value...", "Y軸の値...(&Y)"},
    {"Axes1", "Ax&es...", "軸...(&E)"},
    {"FindAxes1", "&Find axes", "軸を探す(&F)"},
    {"AxesFrom1", "Use axes of anot&her picture...", "ほかの画像の軸を使う...(&H)"},
    {"ExportValues1", "Export &values...", "値の書き出し...(&V)"},
    {"AxesGrid1", "Axes &grid", "軸の格子(&G)"},
    {"PlotValues1", "Pl&ot values...", "値のグラフ...(&O)"},
    {"Clear1", "&Clear", "消去(&C)"},
    {"Inputdirect1", "&Input direct", "直接入力(&I)"},
    {"Upsameas1", "&Up (same as)", "同上(&U)"},
    {"Downsameas1", "&Down (same as)", "同下(&D)"},
    {"Leftsameas1", "&Left (same as)", "同左(&L)"},
    {"Rightsameas1", "&Right (same as)", "同右(&R)"},
    {"Begin1", "&Begin", "始点(&B)"},
    {"End1", "&End", "終点(&E)"},
    {"EndCulcBegin1", "e&Nd-Culc-Begin", "終点-計算-始点(&N)"},
    {"TraceCurve1", "&Trace curve", "曲線を追跡(&T)"},
    // Every letter of "Trace all curves" is another item's key on the picture menu.
    {"TraceAllCurves1", "Trace all curves (&W)", "すべての曲線を追跡(&W)"},
    // Every letter of "Points" is another item's key on the picture menu.
    {"Points1", "Points (&K)", "点(&K)"},
    {"FindMarkers1", "Find similar &markers", "似たマーカーを探す(&M)"},
    {"DeletePoint1", "&Delete point", "点を削除(&D)"},
    {"Open1", "Open p&icture...", "画像を開く...(&I)"},
    {"OpenRecent1", "Open &recent", "最近開いた画像(&R)"},
    {"PreviousPage1", "Previo&us page", "前のページ(&U)"},
    {"NextPage1", "Next p&age", "次のページ(&A)"},
    {"FileMenu1", "&File", "ファイル(&F)"},
    {"Quit1", "&Quit", "終了(&Q)"},
    {"EditMenu1", "&Edit", "編集(&E)"},
    {"ViewMenu1", "&View", "表示(&V)"},
    {"ZoomIn1", "Zoom &in", "拡大(&I)"},
    {"ZoomOut1", "Zoom o&ut", "縮小(&U)"},
    {"ActualSize1", "&100%", "100%(&1)"},
    {"FitPicture1", "&Fit picture", "画像全体を表示(&F)"},
    {"LineMenu1", "&Line", "線(&L)"},
    {"AxesMenu1", "&Axes", "軸(&A)"},
    {"HelpMenu1", "&Help", "ヘルプ(&H)"},
    {"UserGuide1", "&User guide", "ユーザーガイド(&U)"},
    {"KeyboardShortcuts1", "&Keyboard shortcuts", "キーボードショートカット(&K)"},
    {"About1", "&About Vantrel", "Vantrel について(&A)"},
}};

// What the Open dialog offers first: every kind the program reads, by the
// usual names (the content decides, so "All files" follows).
constexpr const char* kPicturePatterns =
    "(*.bmp *.dib *.png *.jpg *.jpeg *.jpe *.gif *.tif *.tiff *.webp *.pdf)";

// The text of the interface's language out of a pair.
template <class Text>
Text In(Language language, Text english, Text japanese) {
  // Any language other than Japanese gets the English text. Both arguments are already built when
  // this is called, and both must have one type, which is why some callers name std::string when
  // one side is a literal or the result is added to.
  return language == Language::Japanese ? japanese : english;
}

// Both languages at once, as the program's own errors say it.
std::string Both(const std::string& japanese, const std::string& english) {
  // Takes no language: the callers have none to pass on, and the reader finds the one that suits.
  return japanese + " / " + english;
}

}  // namespace

std::span<const CaptionText> TranslatedCaptions() {
  return kCaptions;
}

// Compares whole names, case included. An unknown control gives an empty string, not a null
// pointer, so the result can be used as text without a check.
const char* EnglishCaption(const char* control) {
  for (const CaptionText& caption : kCaptions) {
    if (std::strcmp(caption.control, control) == 0) {
      return caption.english;
    }
  }
  return "";
}

// The switch has no default, so that a compiler can warn when a new message has no text here. A
// value outside the list ends in the empty string below.
std::string MessageText(Message message, Language language) {
  switch (message) {
    case Message::NoBitmap:
      return In(language, "No Bitmap file !! This Program cannot run.",
                "Bitmapファイルがないので、プログラムを始動できません。");
    case Message::InputCaption:
      return In(language, "Input", "入力");
    case Message::InputPrompt:
      return In(language, "Direct Input", "直接入力する数字");
    case Message::HorizontalLinesCaption:
      return In(language, "Holizonal Lines", "横線");
    case Message::HorizontalLinesPrompt:
      return In(language, "if you need holizonal lines, input 10-15",
                "横線が必要なときには10-15の数字を入力");
  }
  return {};
}

// Turns a menu caption into a plain name for use inside other captions. The bracketed key goes
// first, then the remaining "&", then the dots. "X軸の値...(&X)" becomes "X軸の値...", then "X軸の値"; with
// the dots taken first, the key at the end would hide them.
std::string PlainCaption(std::string_view caption) {
  std::string name(caption);
  // A Japanese caption carries its key at the end: "曲線を追跡(&T)".
  const std::size_t key = name.rfind("(&");
  // The key is four bytes, "(&", one letter and ")", and has to be the very end of the caption.
  // Brackets elsewhere are part of the name and stay.
  if (key != std::string::npos && name.size() == key + 4 && name.back() == ')') {
    name.erase(key);
    // "Trace all curves (&W)": the space before the key goes with it.
    while (name.ends_with(" ")) {
      name.pop_back();
    }
  }
  // An English caption has the mark inside a word: "Previo&us page" becomes "Previous page".
  std::erase(name, '&');
  while (name.ends_with(".")) {
    name.pop_back();
  }
  return name;
}

// Looks in the short list first, then among the captions. The result is empty for a command
// neither of them knows, and UndoCaption and RedoCaption then leave the name out.
std::string StepName(std::string_view command, Language language) {
  struct Named {
    std::string_view command;
    const char* english;
    const char* japanese;
  };
  // The commands that change the table without a caption of their own.
  static constexpr Named kNamed[] = {
      {"Image1", "Click", "クリック"},
      {"SpinEdit1", "Current line", "現在の線"},
      {"FormCreate", "Holizonal Lines", "横線"},
      {"Action1", "Holizonal Lines", "横線"},
      {kRestoredStep, "Restored changes", "復元した変更"},
  };
  for (const Named& named : kNamed) {
    if (named.command == command) {
      return In(language, named.english, named.japanese);
    }
  }
  for (const CaptionText& caption : kCaptions) {
    if (caption.control == command) {
      // The caption of the command's own control serves as its name, without key and dots:
      // "PlotValues1" gives "Plot values".
      return PlainCaption(In(language, caption.english, caption.japanese));
    }
  }
  return {};
}

// The name comes from StepName with its key marks removed, so the "&" put in here is the caption's
// only one. "TraceCurve1" gives "&Undo Trace curve", and in Japanese "元に戻す: 曲線を追跡(&U)". An unknown
// command gives the bare word.
std::string UndoCaption(std::string_view command, Language language) {
  const std::string name = StepName(command, language);
  if (language == Language::Japanese) {
    return name.empty() ? "元に戻す(&U)" : "元に戻す: " + name + "(&U)";
  }
  return name.empty() ? "&Undo" : "&Undo " + name;
}

// Built like UndoCaption, with R as the key in both languages.
std::string RedoCaption(std::string_view command, Language language) {
  const std::string name = StepName(command, language);
  if (language == Language::Japanese) {
    return name.empty() ? "やり直し(&R)" : "やり直し: " + name + "(&R)";
  }
  return name.empty() ? "&Redo" : "&Redo " + name;
}

std::string AboutText(std::string_view version, Language language) {
  const std::string name = "Vantrel " + std::string(version);
  return In(language,
            name +
                "\n\nTraces curves on a picture into a table of heights, and turns them into "
                "chart values.\n\nLicence: GNU General Public License, version 3 or any later "
                "version (GPL-3.0-or-later). There is no warranty.",
            name +
                "\n\n画像上の曲線をなぞって高さの表にし、グラフの値に変換します。\n\n"
                "ライセンス: GNU 一般公衆利用許諾書 バージョン 3 またはそれ以降 "
                "(GPL-3.0-or-later)。無保証です。");
}

std::string KeyboardShortcutsHeading(Language language) {
  return In(language, "Keyboard shortcuts", "キーボードショートカット");
}

// The two lists name the same keys in the same order, each with its own wording, so a key added to
// one belongs in the other as well.
std::vector<KeyText> KeysOutsideTheMenus(Language language) {
  if (language == Language::Japanese) {
    return {{"Ctrl+V", "クリップボードの画像を開く"},
            {"Ctrl+ホイール", "拡大・縮小"},
            {"Page Up / Page Down", "PDF の前・次のページ (画像の領域で)"},
            {"右クリック (画像)", "画像のメニュー"},
            {"右クリック (表)", "表のメニュー"}};
  }
  return {{"Ctrl+V", "Open the picture on the clipboard"},
          {"Ctrl+wheel", "Zoom in or out"},
          {"Page Up / Page Down", "A PDF's previous or next page (in the picture area)"},
          {"Right-click (picture)", "The picture menu"},
          {"Right-click (table)", "The table menu"}};
}

std::string UserGuideMissingMessage(const std::string& path, Language language) {
  return In(language, "The user guide could not be opened. It should be " + path + ".",
            "ユーザーガイドを開けませんでした。" + path + " にあるはずです。");
}

std::string MirrorDoneMessage(const std::string& fileName, Language language) {
  return In(language, "Open " + fileName + " and create chart.",
            fileName + "のファイルを開いてグラフを作成して下さい。");
}

std::string CloseWithoutSavingQuestion(const std::string& fileName, Language language) {
  return In(language, fileName + " could not be saved. Close without saving?",
            fileName + " を保存できませんでした。保存せずに閉じますか?");
}

std::string TraceNote(int filled, int skipped, int unsure, Language language) {
  const std::string f = std::to_string(filled);
  const std::string s = std::to_string(skipped);
  const std::string u = std::to_string(unsure);
  return In(language, "Traced: " + f + " filled, " + s + " skipped, " + u + " unsure",
            "追跡: " + f + " 列を記入、" + s + " 列を飛ばし、" + u + " 列は不確か");
}

std::string PlotSetLabel(int set, Language language) {
  return In(language, "set " + std::to_string(set), "点の組 " + std::to_string(set));
}

std::string FindMarkersNote(std::size_t found, std::size_t unsure, Language language) {
  const std::string f = std::to_string(found);
  const std::string u = std::to_string(unsure);
  // English needs the singular for exactly one point; 0 and 2 both take "points". The Japanese
  // wording is the same for every count.
  return In(language, "Found: " + f + (found == 1 ? " point, " : " points, ") + u + " unsure",
            "検出: 点 " + f + " 個、不確か " + u + " 個");
}

namespace {

// The numbers in the order given, with no comma before the first: 2, 5 and 7 give "2, 5, 7". An
// empty list gives an empty string.
std::string LineList(const std::vector<int>& lines) {
  std::string list;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    list += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  }
  return list;
}

// Two decimals, rounded: 0.456 gives "0.46". snprintf stops at the buffer's end, so a huge value
// is cut off rather than written past it.
std::string Pixels(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The reason alone, which AutoLine puts after its "needs a person". What `detail` holds depends on
// the problem: for some it is the finished sentence and is returned as it is, for others a piece
// that is built into the text here. A new problem has to settle which of the two it uses.
std::string AutoWhy(const AutoReport& report, Language language) {
  const std::string& d = report.detail;
  switch (report.problem) {
    case AutoProblem::None:
      return {};
    case AutoProblem::PictureUnreadable:
      return d;
    case AutoProblem::TableHoldsLines:
      return In(language,
                d + " already holds traced lines; Trace all curves in the window asks before "
                    "writing over them",
                d + " にはすでに線があります。ウィンドウの「すべての曲線を追跡」なら上書きの前に確"
                    "認します");
    case AutoProblem::UnsavedChanges:
      return In(language,
                d + " holds changes of the table not saved yet; open the picture in the window "
                    "first",
                d + " に保存していない表の変更があります。先にウィンドウで画像を開いてください");
    case AutoProblem::AxesUnreadable:
      return d;
    // Here `detail` ends the sentence, so it has to read on from the words about Find axes.
    case AutoProblem::NoAxes:
      return In(language, "no axes: neither its axes file nor --axes-from, and Find axes for " + d,
                "軸がありません: 軸のファイルも --axes-from もなく、軸の検出は " + d);
    case AutoProblem::AxisNotFitted:
      return d;
    case AutoProblem::NoCurves:
      return In(language, "no curve found", "曲線が見つかりません");
    case AutoProblem::Unsure:
      return In(language,
                std::to_string(report.unsure) +
                    (report.unsure == 1 ? " unsure guide on line " : " unsure guides on lines ") +
                    LineList(report.unsureLines),
                "線 " + LineList(report.unsureLines) + " に不確かな列が " +
                    std::to_string(report.unsure) + " 列あります");
    case AutoProblem::LooseAxes:
      return In(language,
                "the axes miss a reference point by " + Pixels(report.worstResidual) + " px",
                "軸の当てはめが基準点から " + Pixels(report.worstResidual) + " px ずれています");
    case AutoProblem::NotWritten:
      return d;
  }
  return {};
}

}  // namespace

std::string AutoLine(const AutoReport& report, Language language) {
  std::string line = report.picture + ": ";
  // Figures are given when there are axes and at least one curve. They are left out when the
  // result could not be written, as the line would otherwise read like a success.
  const bool traced =
      report.calibrated && report.curves > 0 && report.problem != AutoProblem::NotWritten;
  if (traced) {
    const std::string c = std::to_string(report.curves);
    const std::string f = std::to_string(report.filled);
    const std::string u = std::to_string(report.unsure);
    const std::string r = Pixels(report.worstResidual);
    line +=
        In(language,
           c + (report.curves == 1 ? " curve, " : " curves, ") + f + " guides filled, " + u +
               " unsure, worst residual " + r + " px",
           "曲線 " + c + " 本、" + f + " 列を記入、" + u + " 列は不確か、最大残差 " + r + " px");
  }
  if (report.problem != AutoProblem::None) {
    // The semicolon is needed only after figures; without them the reason follows the picture's
    // name directly. Both prefixes are made strings so that the literal in front and the reason
    // behind can be joined to them.
    line += (traced ? "; " : "") +
            In(language, std::string("needs a person: "), std::string("要確認: ")) +
            AutoWhy(report, language);
  }
  return line;
}

// The Japanese sentence names the total first, the English one the pictures done: 3 of 12 gives "3
// of 12" and "12 枚のうち 3 枚".
std::string AutoProgress(std::size_t done, std::size_t total, Language language) {
  const std::string d = std::to_string(done);
  const std::string t = std::to_string(total);
  return In(language, "vantrel: " + d + " of " + t + " pictures done",
            "vantrel: " + t + " 枚のうち " + d + " 枚が済みました");
}

// The text names the answer "No", in the Japanese version too, so the button of the dialog that
// asks has to carry that same word. The singular "change" is for a count of exactly 1.
std::string RestoreChangesQuestion(const std::string& fileName, std::size_t changes,
                                   const std::string& setAsideName, Language language) {
  const std::string count = std::to_string(changes);
  return In(language,
            fileName + " has " + count + (changes == 1 ? " change" : " changes") +
                " made after it was last saved. Restore them?\n\nNo sets them aside in " +
                setAsideName + ", from where they can still be restored (see the user guide).",
            fileName + " の最後の保存の後に行った " + count +
                " 件の変更が残っています。元に戻しますか?\n\n「No」を選ぶと、変更は " +
                setAsideName + " に取っておかれ、後から戻すこともできます(利用者ガイドを参照)。");
}

// The reason is put in brackets inside the sentence, so it should be a short phrase without a full
// stop of its own.
std::string JournalNotSetAsideMessage(const std::string& journalName, const std::string& reason,
                                      Language language) {
  return In(language,
            journalName + " could not be set aside (" + reason +
                "). It stays where it is and is offered again at the next start. Until the "
                "table is saved with changes, the changes made now cannot be restored after a "
                "crash.",
            journalName + " を取っておく名前に変えられませんでした(" + reason +
                ")。そのまま残り、次回の起動でまた尋ねます。変更を加えた表を保存するまで、"
                "今後の変更は異常終了したときに戻せません。");
}

std::string JournalFailedMessage(const std::string& journalName, Language language) {
  return In(
      language,
      "Cannot write " + journalName +
          ". You can go on editing, but changes not saved cannot be restored after a "
          "crash.",
      journalName + " に書き込めません。変更は続けられますが、異常終了したときには戻せません。");
}

std::string AxisValueCaption(Axis axis, Language language) {
  const std::string name = AxisName(axis);
  return In(language, name + " axis value", name + "軸の値");
}

// The pixel is named by its x and its height, as in "x 120, height 45", in the words of the chosen
// language. The examples show that a decimal comma is accepted, and NotAValueMessage repeats them.
std::string AxisValuePrompt(Axis axis, std::int64_t x, std::int64_t height, Language language) {
  const std::string name = AxisName(axis);
  const std::string pixel = "x " + std::to_string(x) + ", " +
                            In<std::string>(language, "height ", "高さ ") + std::to_string(height);
  return In(language,
            name + " axis value at the pixel (" + pixel + ") (for example 2.5, 2,5 or 1e-3)",
            name + "軸の、画素 (" + pixel + ") での値 (例: 2.5, 2,5, 1e-3)");
}

// Same form as AxisValuePrompt, with dates as examples. NotADateMessage lists the same five forms,
// so a change to one list belongs in the other.
std::string AxisDatePrompt(Axis axis, std::int64_t x, std::int64_t height, Language language) {
  const std::string name = AxisName(axis);
  const std::string pixel = "x " + std::to_string(x) + ", " +
                            In<std::string>(language, "height ", "高さ ") + std::to_string(height);
  return In(language,
            name + " axis date at the pixel (" + pixel +
                ") (for example 2024-03-15, 2024-03-15 12:30, 2024-03, 2024 or Mar 2024)",
            name + "軸の、画素 (" + pixel +
                ") での日付 (例: 2024-03-15, 2024-03-15 12:30, 2024-03, 2024, Mar 2024)");
}

// Like the other messages made with Both, this takes no language and says the same thing twice.
// The text typed is quoted as it is, so the user can see what was read.
std::string NotADateMessage(const std::string& text) {
  return Both("'" + text + "' は日付ではありません",
              "'" + text +
                  "' is not a date: type one such as 2024-03-15, 2024-03-15 12:30, 2024-03, "
                  "2024 or Mar 2024");
}

std::string NotAValueMessage(const std::string& text) {
  return Both("'" + text + "' は数値ではありません",
              "'" + text + "' is not a number: type a decimal such as 2.5, 2,5 or 1e-3");
}

// The problem closes the English half and is not repeated in the Japanese one.
std::string AxesFileDamagedMessage(const std::string& fileName, const std::string& problem) {
  return Both(
      fileName + " は壊れているので使いません",
      fileName + " is damaged and is not used (it is kept until a point is changed): " + problem);
}

// The switch picks a phrase in each language, and the shared sentence at the end adds the file,
// line and column. The limits named here, sets from 1 to 1000 and two decimals, are plain text and
// do not follow the reader's rules by themselves: when those change, change these words too.
std::string PointsFileDamagedMessage(const std::string& fileName, const PointsFault& fault) {
  const std::string line = std::to_string(fault.line);
  const std::string column = std::to_string(fault.column);
  const char* japanese = "";
  const char* english = "";
  switch (fault.problem) {
    case PointsProblem::NoHeader:
      japanese = "見出し行 set,x,height がありません";
      english = "the header line set,x,height is missing";
      break;
    case PointsProblem::BadSet:
      japanese = "組の番号は 1 から 1000 の整数です";
      english = "a set is a whole number from 1 to 1000";
      break;
    case PointsProblem::BadNumber:
      japanese = "小数点以下 2 桁までの数値ではありません";
      english = "not a number with at most two decimals";
      break;
    case PointsProblem::FieldCount:
      japanese = "1 行に set,x,height の 3 項目が必要です";
      english = "a line holds three fields, set,x,height";
      break;
    // Leaves both phrases empty; the message is meant for a fault that was found.
    case PointsProblem::None:
      break;
  }
  return Both(fileName + " の " + line + " 行 " + column + " 桁目: " + japanese +
                  "。ファイルはそのまま残し、点は読み込みません",
              fileName + ", line " + line + ", column " + column + ": " + english +
                  "; the file is kept as it is and no point is read from it");
}

// Built like PointsFileDamagedMessage, for the file with the header line,color,name. Its rules are
// spelled out here as text as well, and the header in the message has to match the one the reader
// expects.
std::string LinesFileDamagedMessage(const std::string& fileName, const LinesFault& fault) {
  const std::string line = std::to_string(fault.line);
  const std::string column = std::to_string(fault.column);
  const char* japanese = "";
  const char* english = "";
  switch (fault.problem) {
    case LinesProblem::NoHeader:
      japanese = "見出し行 line,color,name がありません";
      english = "the header line line,color,name is missing";
      break;
    case LinesProblem::BadLine:
      japanese = "線の番号は 1 以上の整数です";
      english = "a line is a whole number from 1 up";
      break;
    case LinesProblem::BadColor:
      japanese = "色は空か #rrggbb です";
      english = "a colour is empty or #rrggbb";
      break;
    case LinesProblem::BadName:
      japanese = "名前の引用符が閉じていないか、引用符の後に文字があります";
      english = "a name's quote is not closed, or text follows it";
      break;
    case LinesProblem::FieldCount:
      japanese = "1 行に line,color,name の 3 項目が必要です";
      english = "a line holds three fields, line,color,name";
      break;
    case LinesProblem::None:
      break;
  }
  return Both(fileName + " の " + line + " 行 " + column + " 桁目: " + japanese +
                  "。ファイルはそのまま残し、線の名前と色は読み込みません",
              fileName + ", line " + line + ", column " + column + ": " + english +
                  "; the file is kept as it is and no line's name or colour is read from it");
}

std::string TraceAllQuestion(int first, int last, const std::vector<int>& holding,
                             Language language) {
  // A single line is written as "3", not as "3-3".
  const std::string range =
      std::to_string(first) + (last > first ? "-" + std::to_string(last) : "");
  const std::string count = std::to_string(last - first + 1);
  const std::string lines = LineList(holding);
  return In(language,
            (holding.size() == 1 ? "Line " + lines + " already holds heights"
                                 : "Lines " + lines + " already hold heights") +
                ". Trace all curves writes the " + count +
                (last > first ? " curves found into lines " : " curve found into line ") + range +
                ", replacing what they hold. Go on?",
            "線 " + lines + " にはすでに高さがあります。見つかった " + count + " 本の曲線を線 " +
                range + " に書き込み、今の内容を置き換えます。続けますか?");
}

std::string TraceAllNote(int curves, int filled, int unsure, Language language) {
  // Without a curve the counts of filled and unsure columns would say nothing, so they are left
  // out.
  if (curves == 0) {
    return In(language, "Traced: no curve found", "追跡: 曲線が見つかりません");
  }
  const std::string c = std::to_string(curves);
  const std::string f = std::to_string(filled);
  const std::string u = std::to_string(unsure);
  return In(
      language,
      "Traced " + c + (curves == 1 ? " curve: " : " curves: ") + f + " filled, " + u + " unsure",
      "追跡: 曲線 " + c + " 本、" + f + " 列を記入、" + u + " 列は不確か");
}

// The pixel is written as "x,height" without a space, the order the points file has too.
std::string NoMarkerMessage(std::int64_t x, std::int64_t height) {
  const std::string at = std::to_string(x) + "," + std::to_string(height);
  return Both("ピクセル " + at + " にマーカーがありません", "no marker at pixel " + at);
}

namespace {

// What a file is to the program: "a picture" after "not", and the name of a
// file whose name is not known.
struct RoleWords {
  const char* english;
  const char* englishName;
  // One word does for both uses: Japanese needs neither the article nor the capital that sets the
  // two English forms apart.
  const char* japanese;
};

// The general words also serve a value that is not in the list, so the caller gets three usable
// texts in each case.
RoleWords WordsFor(FileRole role) {
  switch (role) {
    case FileRole::kPicture:
      return {"a picture", "The picture", "画像"};
    case FileRole::kTable:
      return {"a table file", "The table file", "表のファイル"};
    case FileRole::kAxes:
      return {"an axes file", "The axes file", "軸の値のファイル"};
    case FileRole::kFile:
      break;
  }
  return {"a file", "The file", "ファイル"};
}

const char* KindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Bmp:
      return "BMP";
    case PictureKind::Png:
      return "PNG";
    case PictureKind::Jpeg:
      return "JPEG";
    case PictureKind::Gif:
      return "GIF";
    case PictureKind::Tiff:
      return "TIFF";
    case PictureKind::WebP:
      return "WebP";
    case PictureKind::Pdf:
      return "PDF";
  }
  return "";
}

// The file's first bytes as text: runs of tabs and line breaks as one space,
// "…" where the file goes on.
std::string QuotedHead(const ErrorReason& reason) {
  std::string text;
  for (const char c : reason.head) {
    const bool blank = c == '\t' || c == '\r' || c == '\n' || c == ' ';
    if (!blank) {
      text.push_back(c);
    } else if (!text.empty() && text.back() != ' ') {
      text.push_back(' ');
    }
  }
  // A UTF-8 sequence the head cut off is left out.
  std::size_t keep = text.size();
  // A UTF-8 sequence has at most 4 bytes, so a cut one has at most 3 left. Going back from the
  // end, the loop looks for its first byte. For an ending E8 BB, step 1 meets BB, a following
  // byte, and step 2 meets E8, which promises 3 bytes where 2 are present, so both go. A whole E8
  // BB B8 is found at step 3 and kept.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
    // The two top bits tell the bytes apart: 11 starts a sequence, 10 continues one, and anything
    // else is a plain character, at which the search stops.
    if ((c & 0xC0) == 0xC0) {
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (length > back) {
        keep = text.size() - back;
      }
      break;
    }
    if ((c & 0xC0) != 0x80) {
      break;
    }
  }
  text.resize(keep);
  // Added after the cut, so the mark itself, which is several bytes long, is not taken for a
  // broken ending.
  if (!reason.headIsWhole) {
    text += "…";
  }
  return text;
}

// The first 8 bytes at most, two digits each with a space between: 89 50 4E. The mark at the end
// shows that more follows, either in the head itself or in the file behind it.
std::string HexHead(const ErrorReason& reason) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  constexpr std::size_t kShown = 8;
  std::string text;
  for (std::size_t i = 0; i < reason.head.size() && i < kShown; ++i) {
    // A plain char may be negative, which would make a wrong index into the digits, so it is made
    // unsigned first. 0x4E then gives 4 and 14, "4E".
    const auto byte = static_cast<unsigned char>(reason.head[i]);
    if (i > 0) {
      text.push_back(' ');
    }
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  if (reason.head.size() > kShown || !reason.headIsWhole) {
    text += " …";
  }
  return text;
}

std::string BytesText(std::uint64_t bytes) {
  return GroupedDecimal(static_cast<std::int64_t>(bytes));
}

// Shows how the file begins, so the user can recognise what it is: as quoted text where the head
// is text, otherwise as bytes. The kinds read are listed here in words, in KindName and in the
// Open dialog's patterns; a new kind has to be added to all three.
std::string NotAPictureText(const std::string& name, const ErrorReason& reason, Language language) {
  const std::string begins =
      reason.headIsText
          ? In<std::string>(language, "it begins with text: \u201c" + QuotedHead(reason) + "\u201d",
                            "先頭はテキスト「" + QuotedHead(reason) + "」です")
          : In<std::string>(language, "it begins with the bytes " + HexHead(reason),
                            "先頭のバイト: " + HexHead(reason));
  return In(language,
            name + " is not a picture of any kind Vantrel reads (" + begins +
                "). Vantrel reads BMP, PNG, JPEG, GIF, TIFF, WebP and PDF.",
            name + " は Vantrel が読める種類の画像ではありません (" + begins +
                ")。Vantrel が読めるのは BMP、PNG、JPEG、GIF、TIFF、WebP、PDF です。");
}

std::string CutShortText(const std::string& name, const ErrorReason& reason, Language language) {
  // An empty file gets a sentence of its own, before the general one can say that its picture data
  // ends too early at 0 bytes.
  if (reason.bytesRead == 0) {
    return In(language, name + " is empty (0 bytes).", name + " は空です (0 バイト)。");
  }
  const std::string has = BytesText(reason.bytesRead);
  const std::string english =
      name + " ends before its picture data does: it has " + has + " bytes, " +
      (reason.bytesNeeded > 0 ? "and needs at least " + BytesText(reason.bytesNeeded) + "."
                              : "and its end is missing.") +
      " It may have been cut off while it was copied or downloaded.";
  const std::string japanese =
      name + " は画像のデータの途中で終わっています。ファイルは " + has + " バイトで、" +
      (reason.bytesNeeded > 0 ? "少なくとも " + BytesText(reason.bytesNeeded) + " バイト必要です。"
                              : "終わりの部分がありません。") +
      "コピーかダウンロードの途中で切れたのかもしれません。";
  return In(language, english, japanese);
}

std::string TooLargeText(const std::string& name, const ErrorReason& reason, Language language) {
  // The size is written in words in English and with a multiplication sign in Japanese, so there
  // are two texts for it. The pixel count is width times height: 6000 by 5000 is 30 million.
  const std::string size = std::to_string(reason.width) + " by " + std::to_string(reason.height);
  const std::string sizeJa = std::to_string(reason.width) + " × " + std::to_string(reason.height);
  const std::string pixels = GroupedDecimal(reason.width * reason.height);
  const std::string most = GroupedDecimal(reason.maxPixels);
  const bool pdf = reason.kind == PictureKind::Pdf;
  return In(
      language,
      name + " is " + size + " pixels (" + pixels + "); Vantrel opens pictures of at most " + most +
          " pixels. " +
          (pdf ? "Open the page at a lower resolution (--dpi)." : "Scale it down to open it."),
      name + " は " + sizeJa + " ピクセル (" + pixels + ") です。Vantrel が開ける画像は " + most +
          " ピクセルまでです。" +
          (pdf ? "低い解像度 (--dpi) でページを開いてください。" : "縮小してから開いてください。"));
}

// Two forms: without a file name the cell is in the table on screen, with one it is in a file, and
// its line and column there are given as well as its place in the table.
std::string BadCellText(const std::string& file, const ErrorReason& reason, Language language) {
  const std::string row = std::to_string(reason.row);
  const std::string x = std::to_string(ColumnX(reason.column));
  const std::string where =
      In<std::string>(language, "row " + row + " at x " + x, row + " 行目、x " + x);
  if (file.empty()) {
    return In(
        language,
        "The table's cell in " + where + " is not a whole number; type a number there or clear it.",
        "表の " + where + " のセルが整数ではありません。数値を入力するか、消去してください。");
  }
  const std::string line = std::to_string(reason.row + 1);
  const std::string column = std::to_string(reason.column + 1);
  return In(language,
            file + ", line " + line + ", column " + column +
                ": the cell is not a whole number. In the table it is " + where +
                "; type a number there or clear it.",
            file + " の " + line + " 行目 " + column + " 列目: セルが整数ではありません。表の " +
                where + " のセルです。数値を入力するか、消去してください。");
}

}  // namespace

// Picks the sentence by the cause, with the longer ones made by the helpers above. Where the
// file's name is not known, the role's words start the sentence instead: "The picture does not
// exist." No cause gives an empty string.
std::string ReasonText(const ErrorReason& reason, Language language) {
  const RoleWords role = WordsFor(reason.role);
  const std::string name = !reason.file.empty()
                               ? reason.file
                               : In<std::string>(language, role.englishName, role.japanese);
  switch (reason.cause) {
    case Cause::kNone:
      break;
    case Cause::kMissing:
      return In(language, name + " does not exist.", name + " が見つかりません。");
    case Cause::kFolder:
      return In(language, name + " is a folder, not " + role.english + ".",
                name + " はフォルダで、" + role.japanese + "ではありません。");
    case Cause::kNotRegular:
      return In(language,
                name +
                    " is not a regular file (it is a named pipe, a device or a socket) and "
                    "cannot be read as " +
                    role.english + ".",
                name + " は通常のファイルではない (名前付きパイプ、デバイスなど) ので、" +
                    role.japanese + "として読めません。");
    case Cause::kSystem: {
      // The system's own words for the error number, such as "Permission denied". They are not
      // translated here, so a Japanese sentence may hold English words.
      const std::string system = std::generic_category().message(reason.systemError);
      return In(language, name + " cannot be read: " + system + ".",
                name + " を読み込めません: " + system + "。");
    }
    case Cause::kCutShort:
      return CutShortText(name, reason, language);
    case Cause::kTooLarge:
      return TooLargeText(name, reason, language);
    case Cause::kNotAPicture:
      return NotAPictureText(name, reason, language);
    case Cause::kDamaged: {
      const std::string kind = KindName(reason.kind);
      return In(language,
                name + " is a " + kind + " file, but it is damaged or uses a form of " + kind +
                    " that Vantrel cannot decode.",
                name + " は " + kind + " ファイルですが、壊れているか、Vantrel が読めない形式の " +
                    kind + " です。");
    }
    case Cause::kBadCell:
      // Passes the file's name as it came, not `name`: BadCellText tells a cell of the table on
      // screen by an empty file name, which the role's words would hide.
      return BadCellText(reason.file, reason, language);
  }
  return {};
}

// Each message but one begins with the axis it is about, which the lambda adds in both languages.
// An unreadable line is handled first, because it belongs to the file and not to an axis.
std::string AxesFaultMessage(const AxesFault& fault) {
  if (fault.problem == AxesProblem::UnreadableLine) {
    const std::string line = std::to_string(fault.line);
    // The line's text is quoted in the English half alone; the line number is in both.
    return Both("軸の値のファイルの " + line + " 行目が読めません",
                "line " + line + " of the axes file cannot be read: \"" + fault.lineText + "\"");
  }
  const std::string name = AxisName(fault.axis);
  const auto says = [&name](const std::string& japanese, const std::string& english) {
    return Both(name + "軸: " + japanese, name + " axis: " + english);
  };
  switch (fault.problem) {
    // These two have no axis text: the first is no fault and the second has returned above. They
    // are listed so that the switch names each problem.
    case AxesProblem::None:
    case AxesProblem::UnreadableLine:
      break;
    case AxesProblem::TooFewPoints:
      return says("点が 2 つ以上必要です", "needs at least two points");
    case AxesProblem::SameColumn:
      return says("2 点が同じ x の列にあります", "the two points are in the same pixel column");
    case AxesProblem::SameHeight:
      return says("2 点が同じ高さにあります", "the two points are at the same height");
    case AxesProblem::OnOneLine:
      return says("3 点以上が一直線上にあります。1 点を消すか、線から外れた点を加えてください",
                  "three or more points on one line give no plane; delete one or add one off "
                  "that line");
    case AxesProblem::SameValue:
      return says("すべての点が同じ値です", "all points have the same value");
    case AxesProblem::LogDate:
      return says("日付の軸は対数にできません", "a date axis cannot be logarithmic");
    case AxesProblem::NotAboveZero: {
      // The value is written in its shortest form, and both halves of the message use it.
      const std::string value = ShortestText(fault.value);
      return says("対数軸の値は 0 より大きくなければなりません (" + value + ")",
                  "a logarithmic axis takes only values above 0, not " + value);
    }
  }
  return {};
}

// The two sets are built at the first call and live until the program ends, so the reference may
// be kept. The texts go by their order in AxesWindowTexts, including the five column headings, so
// a new member there needs a text in both sets at the same place.
const AxesWindowTexts& AxesWindowWords(Language language) {
  static const AxesWindowTexts kEnglish{"Axes",
                                        "Delete point",
                                        {"axis", "x", "height", "value", "residual (px)"},
                                        "linear",
                                        "logarithmic"};
  static const AxesWindowTexts kJapanese{
      "軸", "点を消す", {"軸", "x", "高さ", "値", "残差 (画素)"}, "線形", "対数"};
  return language == Language::Japanese ? kJapanese : kEnglish;
}

// The residual comes as finished text and is put in unchanged, so its rounding is up to the
// caller. The first words are made a string so that the rest can be added to them.
std::string FitSummary(bool plane, const std::string& largestResidual, Language language) {
  if (language == Language::Japanese) {
    return std::string(plane ? "平面で当てはめ" : "画像に沿って当てはめ") + "、最大残差 " +
           largestResidual + " 画素";
  }
  return std::string(plane ? "fitted as a plane (rotated or sheared)"
                           : "fitted along the picture") +
         ", largest residual " + largestResidual + " px";
}

// The file's name without its folder, then the page, then the program's name: "/a/scan.pdf" with
// page 2 gives "scan.pdf (page 2)" before the dash. A page of 0 or less means there is none to
// show. There is no language here, so "page" is English in both.
std::string NamedPictureCaption(std::string_view pictureName, int pdfPage) {
  std::string caption = BaseNameOf(pictureName);
  if (pdfPage > 0) {
    caption += " (page " + std::to_string(pdfPage) + ")";
  }
  return caption + " \u2014 " + kProgramCaption;
}

std::string ExportValuesCaption(Language language) {
  return In(language, "Export values", "値の書き出し");
}

std::string ExportValuesPrompt(Language language) {
  return In(language, "Form and destination", "書き出す形と先");
}

// Both languages list the choices in the same order: the two files, then the same two forms for
// the clipboard. Keep it so, as a choice known by its place must mean the same in either language.
std::vector<std::string> ExportValuesOptions(const std::string& shortFile,
                                             const std::string& longFile, Language language) {
  if (language == Language::Japanese) {
    return {shortFile + " (表の列ごと)", longFile + " (点ごとに1行: line,x,y)",
            "クリップボード、表の列ごと (タブ区切り)", "クリップボード、点ごとに1行 (タブ区切り)"};
  }
  return {shortFile + " (a column per table column)", longFile + " (a row per point: line,x,y)",
          "Clipboard, a column per table column (tab-separated)",
          "Clipboard, a row per point (tab-separated)"};
}

std::string ValuesWrittenMessage(const std::string& fileName, Language language) {
  return In(language, "Wrote " + fileName + ".", fileName + " に書き出しました。");
}

std::string ValuesFileCaption(Language language) {
  return In(language, "Save values as", "値の保存先");
}

// The part in brackets is the pattern the dialog filters by; the words before it are for the user
// and are the only part to translate.
std::vector<std::string> ValuesFileFilters(Language language) {
  return {In(language, "Comma-separated values (*.csv)", "CSV ファイル (*.csv)"),
          In(language, "All files (*)", "すべてのファイル (*)")};
}

std::string ValuesCopiedMessage(Language language) {
  return In(language, "Copied to the clipboard.", "クリップボードにコピーしました。");
}

std::string OpenPictureCaption(Language language) {
  return In(language, "Open picture", "画像を開く");
}

// The patterns are shared by both languages and added after the translated word. Other files can
// still be chosen through the second entry, for pictures with an unusual suffix.
std::vector<std::string> OpenPictureFilters(Language language) {
  return {In<std::string>(language, "Pictures ", "画像 ") + kPicturePatterns,
          In(language, "All files (*)", "すべてのファイル (*)")};
}

std::string SavePastedCaption(Language language) {
  return In(language, "Save the pasted picture", "貼り付けた画像を保存");
}

std::vector<std::string> SavePastedFilters(Language language) {
  return {In(language, "PNG pictures (*.png)", "PNG 画像 (*.png)")};
}

// Pages count from 1 here: 0 or less gives the path alone. Page 3 adds " (page 3)", or " (3 ページ)"
// in Japanese.
std::string RecentPictureLabel(const std::string& path, int pdfPage, Language language) {
  if (pdfPage <= 0) {
    return path;
  }
  const std::string page = std::to_string(pdfPage);
  return path + In(language, " (page " + page + ")", " (" + page + " ページ)");
}

std::string RecentPictureGoneMessage(const std::string& path, Language language) {
  return In(language, path + " is no longer there; it was taken off the recent pictures.",
            path + " が見つからないので、最近開いた画像から外しました。");
}

// Each kind of work has its own sentence in the form "doing something...". A new kind needs a case
// here, or its text will be empty.
std::string WorkText(Work work, Language language) {
  switch (work) {
    case Work::kPicture:
      return In(language, "Reading the picture...", "画像を読み込んでいます...");
    case Work::kLines:
      return In(language, "Drawing the lines...", "線を描いています...");
    case Work::kReferenceLines:
      return In(language, "Filling in the horizontal lines...", "横線を入れています...");
    case Work::kMirror:
      return In(language, "Mirroring the table...", "表を反転しています...");
    case Work::kTrace:
      return In(language, "Tracing the curve...", "曲線をたどっています...");
    case Work::kTraceAll:
      return In(language, "Tracing every curve...", "すべての曲線をたどっています...");
    case Work::kFindMarkers:
      return In(language, "Finding the markers...", "マーカーを探しています...");
    case Work::kExport:
      return In(language, "Exporting the values...", "値を書き出しています...");
    case Work::kJournal:
      return In(language, "Restoring the changes...", "変更を元に戻しています...");
    case Work::kSave:
      return In(language, "Saving the table...", "表を保存しています...");
  }
  return {};
}

std::string StepValuesOption(const std::string& stepFile, Language language) {
  return stepFile + In<std::string>(language, " (at a regular X step)", " (一定の X の刻みで)");
}

// 0 is the start, 1 the step and 2 the end, the same order as in StepValuePrompt and
// StepDatePrompt.
std::string StepValueCaption(int which, Language language) {
  static constexpr const char* kEnglish[] = {"Start", "Step", "End"};
  static constexpr const char* kJapanese[] = {"開始", "刻み", "終わり"};
  // Brings any other number into the range of the arrays: -1 is read as 0 and 5 as 2, so the index
  // cannot leave them.
  const int i = std::clamp(which, 0, 2);
  return In(language, kEnglish[i], kJapanese[i]);
}

std::string StepValuePrompt(int which, Language language) {
  static constexpr const char* kEnglish[] = {"X of the first row, in chart units",
                                             "X step between rows, above 0",
                                             "X of the last row at most"};
  static constexpr const char* kJapanese[] = {
      "最初の行の X (グラフの単位)", "行ごとの X の刻み (0 より大きい)", "最後の行の X の上限"};
  const int i = std::clamp(which, 0, 2);
  return In(language, kEnglish[i], kJapanese[i]);
}

// Used where X is a date. The start and the end are dates, but the step is a plain number of days:
// 6 hours are 6 / 24 = 0.25.
std::string StepDatePrompt(int which, Language language) {
  static constexpr const char* kEnglish[] = {
      "Date of the first row (2024-03-15, 2024-03-15 12:30, 2024-03, 2024 or Mar 2024)",
      "Step between rows in days, above 0 (0.25 for 6 hours)", "Date of the last row at most"};
  static constexpr const char* kJapanese[] = {
      "最初の行の日付 (2024-03-15, 2024-03-15 12:30, 2024-03, 2024, Mar 2024)",
      "行ごとの刻み (日数、0 より大きい。6 時間は 0.25)", "最後の行の日付の上限"};
  const int i = std::clamp(which, 0, 2);
  return In(language, kEnglish[i], kJapanese[i]);
}

// Both languages at once, as no language is passed in. Text that is not a number gets the same
// message as a wrong axis value, and no problem gives an empty string. The limit of 1,000,000 rows
// is written out as text and has to follow the check when that changes.
std::string StepFaultMessage(const StepFault& fault) {
  switch (fault.problem) {
    case StepProblem::None:
      break;
    case StepProblem::NotANumber:
      return NotAValueMessage(fault.text);
    case StepProblem::StepNotAbove0:
      return Both("刻みは 0 より大きくなければなりません", "the step must be above 0");
    case StepProblem::EndBeforeStart:
      return Both("終わりが開始より前です", "the end is before the start");
    case StepProblem::TooManyRows:
      return Both("行が 1,000,000 を超えます。刻みを大きくしてください",
                  "that gives more than 1,000,000 rows; take a larger step");
  }
  return {};
}

std::string CancelText(Language language) {
  return In(language, "Cancel", "キャンセル");
}

std::string AxesGridUnfitMessage(const std::string& reason, Language language) {
  // The reason is added after the full stop, so it has to be a sentence of its own.
  return In(language, "The axes grid needs both axes fitted. " + reason,
            "軸の格子には両方の軸の当てはめが必要です。" + reason);
}

// Says why an axis was not set, in both languages, with the axis' name in front from the lambda.
// An axis that was found gives an empty string; FoundAxisLine asks for this text only when Found()
// is false.
std::string FindProblemMessage(const AxisFinding& axis) {
  const std::string name = AxisName(axis.axis);
  // Chooses where the labels were looked for: in a row below the plot for X, in a column to its
  // left for the other axis.
  const bool x = axis.axis == Axis::X;
  const auto says = [&name](const std::string& japanese, const std::string& english) {
    return Both(name + "軸が見つかりません: " + japanese, name + " axis not found: " + english);
  };
  char residual[32];
  // Made ready before the switch, although just the loose fit shows it. The 0.5 pixel limit beside
  // it is fixed text.
  std::snprintf(residual, sizeof residual, "%.2f", axis.residual);
  switch (axis.problem) {
    case FindProblem::None:
      break;
    case FindProblem::NoLabels:
      return x ? says("グラフの下に目盛りの数字の行がありません",
                      "no row of tick labels below the plot")
               : says("グラフの左に目盛りの数字の列がありません",
                      "no column of tick labels left of the plot");
    case FindProblem::NoTicks:
      return says("目盛りの数字のそばに目盛り線も格子線もありません",
                  "no tick marks or grid lines beside its labels");
    case FindProblem::TooFewAgree: {
      // The labels that agree, then all of the row, as in "2 / 7", so the user can see which of
      // the two limits was missed.
      const std::string counts =
          std::to_string(axis.agreeing) + " / " + std::to_string(axis.labels);
      return says("一致する目盛りの数字が 3 つ未満か、並びの半分未満です (" + counts + ")",
                  "fewer than three labels, or than half of its row, agree (" + counts + ")");
    }
    case FindProblem::UnevenSteps:
      return says("一致する目盛りの数字の間隔がそろっていません",
                  "the labels that agree are not evenly stepped values");
    case FindProblem::LooseFit:
      return says(std::string("目盛りの数字が目盛りから最大 ") + residual +
                      " 画素ずれています (0.5 画素まで)",
                  std::string("its labels miss their ticks by up to ") + residual +
                      " px, more than 0.5 px");
    case FindProblem::ShortSpan:
      return says(
          "一致する目盛りの数字が寄り集まっていて、並びの端まで 1 画素以内に合わせられません",
          "the labels that agree lie too close together to hold to the row's ends "
          "within a pixel");
    case FindProblem::TwoReadings:
      // Two readings fit equally well, and the rival says in what they differ. Each case returns
      // its own text, so the break after this switch is reached just by a rival not listed, which
      // ends in the empty string.
      switch (axis.rival) {
        case Rival::Scale:
          return says("線形と対数のどちらにも同じように合います",
                      "its labels fit a linear and a logarithmic scale equally well");
        case Rival::DecimalMark:
          return says("小数点を . と読んでも , と読んでも同じように合います",
                      "its labels fit as well with \".\" as with \",\" as the decimal mark");
        case Rival::Direction:
          return says("同じ数の目盛りの数字に合う当てはめが 2 つあります",
                      "two different fits agree with as many labels");
        case Rival::LostPoint:
          return says(
              "小数点以下の桁を示す数字 (0.0 など) と桁の少ない数字があります: 小数点を"
              "読み落とした (2.5 を 25 と読んだ) かもしれません",
              "some labels show their decimals (as 0.0 does) and others fewer: their "
              "points may be lost (2.5 read as 25)");
      }
      break;
    case FindProblem::UnreadFactor:
      return says("軸の端の文字 (×10⁴ などの倍率?) が読めません",
                  "a text at the axis' end (a factor such as ×10⁴?) could not be read");
    case FindProblem::NoLean:
      return says("画像の傾きを示す線も、もう一方の軸の目盛りもありません",
                  "no line across it, nor the other axis' ticks, tells how the picture is turned");
    case FindProblem::Turned:
      return says(
          "画像が傾いているか、斜めから写っています (スキャンや写真): "
          "見つけた軸が 1 画素以上ずれることがあるので設定しません",
          "the picture is turned or seen in perspective, as a scan or a photograph is: "
          "an axis found on it may be more than a pixel off, so none is set");
    case FindProblem::NotTheReader:
      return says("Tesseract の英語データを読み込めません (tesseract-ocr-eng)",
                  "Tesseract's English data could not be loaded (tesseract-ocr-eng)");
  }
  return {};
}

// One line for one axis. An axis not found gets its reason, which is in both languages; one that
// was found is described in the chosen language alone. Five labels read without a factor give
// "linear, 5 labels (0, 1, 2, 3, 4), worst residual 0.12 px" after the axis' name.
std::string FoundAxisLine(const AxisFinding& a, Language language) {
  if (!a.Found()) {
    return FindProblemMessage(a);
  }
  std::string labels;
  for (const std::string& text : a.usedTexts) {
    // The comma goes before each label but the first, told by the text still being empty.
    labels += (labels.empty() ? "" : ", ") + text;
  }
  const std::size_t count = a.usedTexts.size();
  const Axis axis = a.axis;
  char residual[32];
  std::snprintf(residual, sizeof residual, "%.2f", a.residual);
  const std::string name = AxisName(axis);
  const bool log = a.scale == AxisScale::Logarithmic;
  const bool dates = a.kind == AxisKind::Date;
  // The factor follows the labels after a multiplication sign, as " × 10⁴", and is left out with
  // its sign where the axis has none.
  const std::string factor = a.factorText ? " \u00d7 " + *a.factorText : "";
  if (language == Language::Japanese) {
    return name + "軸: " + (dates ? "日付、" : "") + (log ? "対数" : "線形") + "、目盛りの数字 " +
           std::to_string(count) + " 個 (" + labels + ")" + factor + "、最大残差 " + residual +
           " 画素";
  }
  return name + " axis: " + (dates ? "dates, " : "") + (log ? "logarithmic" : "linear") + ", " +
         std::to_string(count) + " labels (" + labels + ")" + factor + ", worst residual " +
         residual + " px";
}

// X first, then Y, each on a line, then an empty line and the advice. The advice is the same
// whether both, one or neither was found, which is why it explains the two outcomes.
std::string FindAxesReport(const AxisFinding& x, const AxisFinding& y, Language language) {
  std::string report = FoundAxisLine(x, language) + "\n" + FoundAxisLine(y, language) + "\n\n";
  report += In<std::string>(
      language,
      "An axis found replaces its points; one not found is left as it was. The labels read are "
      "boxed on the picture while the Axes window is open; check the fit with the axes grid "
      "(Ctrl+G).",
      "見つかった軸はその点を置き換え、見つからなかった軸はそのままです。読んだ目盛りの数字は軸の"
      "ウィンドウを開いている間、画像の上に枠で示されます。軸の格子 (Ctrl+G) で確かめてください。");
  return report;
}

std::string AxesFromCaption(Language language) {
  return In<std::string>(language, "Use axes of another picture", "ほかの画像の軸を使う");
}

std::vector<std::string> AxesFromFilters(Language language) {
  return {In<std::string>(language, "Axes files (*.axes)", "軸のファイル (*.axes)"),
          In<std::string>(language, "All files (*)", "すべてのファイル (*)")};
}

// Kept for the program's life like the words of the Axes window, so PaintPlot can ask for them
// while painting without building them again. The texts go by their order in PlotWindowTexts.
const PlotWindowTexts& PlotWindowWords(Language language) {
  static const PlotWindowTexts kEnglish{"Plot values", "Save PNG or SVG...",
                                        "File for the plot (.svg for SVG, else PNG)",
                                        "No traced points"};
  static const PlotWindowTexts kJapanese{"値のグラフ", "PNG か SVG で保存...",
                                         "グラフのファイル (.svg なら SVG、ほかは PNG)",
                                         "描いた点がありません"};
  return language == Language::Japanese ? kJapanese : kEnglish;
}

}  // namespace vantrel
