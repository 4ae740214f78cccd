#include "ui/texts.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vantrel {

namespace {

constexpr std::array<CaptionText, 33> kCaptions{{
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
    {"ExportValues1", "Export &values...", "値の書き出し...(&V)"},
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
}};

}  // namespace

std::span<const CaptionText> TranslatedCaptions() {
  return kCaptions;
}

const char* EnglishCaption(const char* control) {
  for (const CaptionText& caption : kCaptions) {
    if (std::strcmp(caption.control, control) == 0) {
      return caption.english;
    }
  }
  return "";
}

std::string MessageText(Message message, bool japanese) {
  switch (message) {
    case Message::NoBitmap:
      return japanese ? "Bitmapファイルがないので、プログラムを始動できません。"
                      : "No Bitmap file !! This Program cannot run.";
    case Message::InputCaption:
      return japanese ? "入力" : "Input";
    case Message::InputPrompt:
      return japanese ? "直接入力する数字" : "Direct Input";
    case Message::HorizontalLinesCaption:
      return japanese ? "横線" : "Holizonal Lines";
    case Message::HorizontalLinesPrompt:
      return japanese ? "横線が必要なときには10-15の数字を入力"
                      : "if you need holizonal lines, input 10-15";
  }
  return {};
}

std::string MirrorDoneMessage(const std::string& fileName, bool japanese) {
  return japanese ? fileName + "のファイルを開いてグラフを作成して下さい。"
                  : "Open " + fileName + " and create chart.";
}

std::string CloseWithoutSavingQuestion(const std::string& fileName, bool japanese) {
  return japanese ? fileName + " を保存できませんでした。保存せずに閉じますか?"
                  : fileName + " could not be saved. Close without saving?";
}

std::string TraceNote(int filled, int skipped, int unsure, bool japanese) {
  const std::string f = std::to_string(filled);
  const std::string s = std::to_string(skipped);
  const std::string u = std::to_string(unsure);
  return japanese ? "追跡: " + f + " 列を記入、" + s + " 列を飛ばし、" + u + " 列は不確か"
                  : "Traced: " + f + " filled, " + s + " skipped, " + u + " unsure";
}

std::string RestoreChangesQuestion(const std::string& fileName, std::size_t changes,
                                   bool japanese) {
  const std::string count = std::to_string(changes);
  return japanese ? fileName + " の最後の保存の後に行った " + count +
                        " 件の変更が残っています。元に戻しますか?"
                  : fileName + " has " + count + (changes == 1 ? " change" : " changes") +
                        " made after it was last saved. Restore them?";
}

std::string JournalFailedMessage(const std::string& journalName, bool japanese) {
  return japanese ? journalName +
                        " に書き込めません。変更は続けられますが、異常終了したときには戻せません。"
                  : "Cannot write " + journalName +
                        ". You can go on editing, but changes not saved cannot be restored "
                        "after a crash.";
}

std::string AxisValueCaption(bool yAxis, bool japanese) {
  if (japanese) {
    return yAxis ? "Y軸の値" : "X軸の値";
  }
  return yAxis ? "Y axis value" : "X axis value";
}

std::string AxisValuePrompt(bool yAxis, std::int64_t x, std::int64_t height, bool japanese) {
  const std::string pixel =
      "x " + std::to_string(x) + ", " + (japanese ? "高さ " : "height ") + std::to_string(height);
  if (japanese) {
    return std::string(yAxis ? "Y" : "X") + "軸の、画素 (" + pixel +
           ") での値 (例: 2.5, 2,5, 1e-3)";
  }
  return std::string(yAxis ? "Y" : "X") + " axis value at the pixel (" + pixel +
         ") (for example 2.5, 2,5 or 1e-3)";
}

std::string NotAValueMessage(const std::string& text) {
  return "'" + text + "' は数値ではありません / '" + text +
         "' is not a number: type a decimal such as 2.5, 2,5 or 1e-3";
}

std::string AxesFileDamagedMessage(const std::string& fileName, const std::string& problem) {
  return fileName + " は壊れているので使いません / " + fileName +
         " is damaged and is not used (it is kept until a point is changed): " + problem;
}

std::string ExportValuesCaption(bool japanese) {
  return japanese ? "値の書き出し" : "Export values";
}

std::string ExportValuesPrompt(bool japanese) {
  return japanese ? "書き出す形と先" : "Form and destination";
}

std::vector<std::string> ExportValuesOptions(const std::string& shortFile,
                                             const std::string& longFile, bool japanese) {
  if (japanese) {
    return {shortFile + " (表の列ごと)", longFile + " (点ごとに1行: line,x,y)",
            "クリップボード、表の列ごと (タブ区切り)", "クリップボード、点ごとに1行 (タブ区切り)"};
  }
  return {shortFile + " (a column per table column)", longFile + " (a row per point: line,x,y)",
          "Clipboard, a column per table column (tab-separated)",
          "Clipboard, a row per point (tab-separated)"};
}

std::string ValuesWrittenMessage(const std::string& fileName, bool japanese) {
  return japanese ? fileName + " に書き出しました。" : "Wrote " + fileName + ".";
}

std::string ValuesCopiedMessage(bool japanese) {
  return japanese ? "クリップボードにコピーしました。" : "Copied to the clipboard.";
}

}  // namespace vantrel
