// SPDX-License-Identifier: GPL-3.0-or-later
// The interface language: the marker files, the Japanese captions applied at
// start-up, every prompt and message in both languages, and Japanese texts
// drawn with real glyphs.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QtTest/QTest>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/form_fixture.h"
#include "ui/texts.h"

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;

// toStdString gives UTF-8, so the Japanese comparisons in these tests are byte for byte against
// the literals below, and the source has to stay in UTF-8.
std::string S(const QString& text) {
  return text.toStdString();
}

// Every caption the Japanese interface replaces, in the order it replaces
// them, with the way to read it off the window.
struct Caption {
  // The object name of the control. The table test compares it with the application's own table
  // and uses it to label a failure.
  const char* control;
  // A plain function pointer, which a lambda converts to only while it captures nothing. Each row
  // needs its own reader because buttons and actions hold their caption in text(), group boxes and
  // menus in title().
  std::string (*read)(TForm1&);
  // Both captions keep the & of the access key, since text() and title() return it as it was set.
  const char* english;
  const char* japanese;
};

// The order counts: ListsEveryCaptionInReplacementOrder compares this table with
// TranslatedCaptions() index by index. A caption added to the application needs its row here at
// the same position, otherwise the sizes differ and the test stops there.
const Caption kCaptions[] = {
    {"Button1",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button1")->text()); }, "Load",
     "開く"},
    {"Button2",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button2")->text()); }, "Save",
     "保存"},
    {"Button3",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button3")->text()); }, "Line",
     "線引"},
    {"Button4",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button4")->text()); }, "culc",
     "計算"},
    {"Button5",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button5")->text()); },
     "Begin(x,y)", "始点(x,y)"},
    {"Button6",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button6")->text()); },
     "End(x,y)", "終点(x,y)"},
    {"Button7",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button7")->text()); }, "Safety",
     "安全装置"},
    {"Button8",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button8")->text()); },
     "Horizontal", "横対称"},
    {"Button9",
     [](TForm1& f) { return S(testing::FindControl<QPushButton>(f, "Button9")->text()); },
     "Vertical", "縦対称"},
    {"RadioGroup1",
     [](TForm1& f) { return S(testing::FindControl<QGroupBox>(f, "RadioGroup1")->title()); },
     "Line always", "常時線引"},
    {"GroupBox1",
     [](TForm1& f) { return S(testing::FindControl<QGroupBox>(f, "GroupBox1")->title()); },
     "Symmetry", "対称図作成"},
    {"After1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "After1")->text()); },
     "&After", "後ろ側(&A)"},
    {"Before1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Before1")->text()); },
     "&Before", "前側(&B)"},
    {"CrearData1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "CrearData1")->text()); },
     "clear &Data", "座標消去(&D)"},
    {"cRearLine1",
     [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "cRearLine1")->title()); },
     "&Clear Line", "線消去(&C)"},
    {"Save1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Save1")->text()); },
     "&Save", "保存(&S)"},
    {"Line1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Line1")->text()); },
     "&Line", "線引(&L)"},
    {"PreviousLine1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "PreviousLine1")->text()); },
     "&Previous Line", "前の線(&P)"},
    {"NextLine1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "NextLine1")->text()); },
     "&Next Line", "次の線(&N)"},
    {"XAxisValue1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "XAxisValue1")->text()); },
     "&X axis value...", "X軸の値...(&X)"},
    {"YAxisValue1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "YAxisValue1")->text()); },
     "&Y axis value...", "Y軸の値...(&Y)"},
    {"Axes1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Axes1")->text()); },
     "Ax&es...", "軸...(&E)"},
    {"FindAxes1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "FindAxes1")->text()); },
     "&Find axes", "軸を探す(&F)"},
    {"AxesFrom1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "AxesFrom1")->text()); },
     "Use axes of anot&her picture...", "ほかの画像の軸を使う...(&H)"},
    {"ExportValues1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "ExportValues1")->text()); },
     "Export &values...", "値の書き出し...(&V)"},
    {"AxesGrid1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "AxesGrid1")->text()); },
     "Axes &grid", "軸の格子(&G)"},
    {"PlotValues1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "PlotValues1")->text()); },
     "Pl&ot values...", "値のグラフ...(&O)"},
    {"Clear1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Clear1")->text()); },
     "&Clear", "消去(&C)"},
    {"Inputdirect1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Inputdirect1")->text()); },
     "&Input direct", "直接入力(&I)"},
    {"Upsameas1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Upsameas1")->text()); },
     "&Up (same as)", "同上(&U)"},
    {"Downsameas1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Downsameas1")->text()); },
     "&Down (same as)", "同下(&D)"},
    {"Leftsameas1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Leftsameas1")->text()); },
     "&Left (same as)", "同左(&L)"},
    {"Rightsameas1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Rightsameas1")->text()); },
     "&Right (same as)", "同右(&R)"},
    {"Begin1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Begin1")->text()); },
     "&Begin", "始点(&B)"},
    {"End1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "End1")->text()); }, "&End",
     "終点(&E)"},
    {"EndCulcBegin1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "EndCulcBegin1")->text()); },
     "e&Nd-Culc-Begin", "終点-計算-始点(&N)"},
    {"TraceCurve1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "TraceCurve1")->text()); },
     "&Trace curve", "曲線を追跡(&T)"},
    {"TraceAllCurves1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "TraceAllCurves1")->text()); },
     "Trace all curves (&W)", "すべての曲線を追跡(&W)"},
    {"Points1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Points1")->text()); },
     "Points (&K)", "点(&K)"},
    {"FindMarkers1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "FindMarkers1")->text()); },
     "Find similar &markers", "似たマーカーを探す(&M)"},
    {"DeletePoint1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "DeletePoint1")->text()); },
     "&Delete point", "点を削除(&D)"},
    {"Open1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Open1")->text()); },
     "Open p&icture...", "画像を開く...(&I)"},
    {"OpenRecent1",
     [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "OpenRecent1")->title()); },
     "Open &recent", "最近開いた画像(&R)"},
    {"PreviousPage1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "PreviousPage1")->text()); },
     "Previo&us page", "前のページ(&U)"},
    {"NextPage1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "NextPage1")->text()); },
     "Next p&age", "次のページ(&A)"},
    {"FileMenu1", [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "FileMenu1")->title()); },
     "&File", "ファイル(&F)"},
    {"Quit1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "Quit1")->text()); },
     "&Quit", "終了(&Q)"},
    {"EditMenu1", [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "EditMenu1")->title()); },
     "&Edit", "編集(&E)"},
    {"ViewMenu1", [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "ViewMenu1")->title()); },
     "&View", "表示(&V)"},
    {"ZoomIn1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "ZoomIn1")->text()); },
     "Zoom &in", "拡大(&I)"},
    {"ZoomOut1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "ZoomOut1")->text()); },
     "Zoom o&ut", "縮小(&U)"},
    {"ActualSize1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "ActualSize1")->text()); }, "&100%",
     "100%(&1)"},
    {"FitPicture1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "FitPicture1")->text()); },
     "&Fit picture", "画像全体を表示(&F)"},
    {"LineMenu1", [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "LineMenu1")->title()); },
     "&Line", "線(&L)"},
    {"AxesMenu1", [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "AxesMenu1")->title()); },
     "&Axes", "軸(&A)"},
    {"HelpMenu1", [](TForm1& f) { return S(testing::FindControl<QMenu>(f, "HelpMenu1")->title()); },
     "&Help", "ヘルプ(&H)"},
    {"UserGuide1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "UserGuide1")->text()); },
     "&User guide", "ユーザーガイド(&U)"},
    {"KeyboardShortcuts1",
     [](TForm1& f) { return S(testing::FindControl<QAction>(f, "KeyboardShortcuts1")->text()); },
     "&Keyboard shortcuts", "キーボードショートカット(&K)"},
    {"About1", [](TForm1& f) { return S(testing::FindControl<QAction>(f, "About1")->text()); },
     "&About Vantrel", "Vantrel について(&A)"},
};

// Checks the application's table itself, without a window, so a wrong entry shows up here apart
// from any trouble in applying it to the controls.
TEST(CaptionTable, ListsEveryCaptionInReplacementOrder) {
  const std::span<const CaptionText> table = TranslatedCaptions();
  // An assertion and not an expectation, because the loop indexes both tables with the same i and
  // would read past the end of the shorter one.
  ASSERT_EQ(table.size(), std::size(kCaptions));
  for (std::size_t i = 0; i < table.size(); ++i) {
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char* would compare addresses.
    EXPECT_STREQ(table[i].control, kCaptions[i].control) << "position " << i;
    EXPECT_STREQ(table[i].english, kCaptions[i].english) << kCaptions[i].control;
    EXPECT_STREQ(table[i].japanese, kCaptions[i].japanese) << kCaptions[i].control;
  }
  EXPECT_STREQ(EnglishCaption("EndCulcBegin1"), "e&Nd-Culc-Begin");
  // A name that has no row gives an empty string, not null: EXPECT_STREQ treats a null pointer and
  // "" as different.
  EXPECT_STREQ(EnglishCaption("Form1"), "");
}

// Within each menu, no two items share an access key, in either language.
TEST(CaptionTable, NoTwoItemsOfAMenuShareAnAccessKey) {
  // Each inner list holds the object names of items that are open at the same time. A submenu
  // stands by its own name among its parent's items, because its title takes a key there, while
  // its items form a list of their own: cRearLine1 is in the first list, Before1 and After1 make
  // up the second. An item that appears in several menus is listed in each, as its key has to be
  // free in all of them.
  const std::vector<std::vector<const char*>> menus = {
      {"CrearData1",  "cRearLine1",    "Save1",       "Line1",     "PreviousLine1", "NextLine1",
       "XAxisValue1", "YAxisValue1",   "Axes1",       "FindAxes1", "AxesFrom1",     "ExportValues1",
       "AxesGrid1",   "PlotValues1",   "TraceCurve1", "Points1",   "FindMarkers1",  "Open1",
       "OpenRecent1", "PreviousPage1", "NextPage1"},
      {"Before1", "After1"},
      {"Begin1", "End1", "EndCulcBegin1", "Clear1", "Inputdirect1", "Upsameas1", "Downsameas1",
       "Leftsameas1", "Rightsameas1"},
      // The menu bar and its menus.
      {"FileMenu1", "EditMenu1", "ViewMenu1", "LineMenu1", "AxesMenu1", "HelpMenu1"},
      {"Open1", "OpenRecent1", "PreviousPage1", "NextPage1", "Save1", "ExportValues1", "Quit1"},
      {"ZoomIn1", "ZoomOut1", "ActualSize1", "FitPicture1", "AxesGrid1", "PlotValues1"},
      {"NextLine1", "PreviousLine1", "TraceCurve1", "cRearLine1", "Points1", "FindMarkers1"},
      {"XAxisValue1", "YAxisValue1", "Axes1", "FindAxes1", "AxesFrom1"},
      {"UserGuide1", "KeyboardShortcuts1", "About1"},
  };
  for (const auto& menu : menus) {
    for (bool japanese : {false, true}) {
      // From access key to the control that took it. It starts empty for each menu and language,
      // as the same letter may be used again in another menu.
      std::map<char, std::string> keys;
      for (const char* control : menu) {
        for (const CaptionText& caption : TranslatedCaptions()) {
          // One side is made a std::string so that the names are compared by content; two const
          // char* would be compared by address.
          if (std::string(caption.control) != control) {
            continue;
          }
          // The captions differ in where the key stands: "Ax&es..." has it inside the word and
          // gives E, "軸...(&E)" has it in brackets at the end and gives E as well.
          const std::string text = japanese ? caption.japanese : caption.english;
          const std::size_t amp = text.find('&');
          // Without this stop a caption that has no & would go on with npos, and npos + 1 wraps
          // round to 0, so its first byte would pass for the key.
          ASSERT_NE(amp, std::string::npos) << control;
          // Upper case, because access keys ignore case: &a and &A would clash. The cast is needed
          // since toupper is undefined for negative values, which the bytes of Japanese text are
          // where char is signed.
          const char key = char(std::toupper(static_cast<unsigned char>(text[amp + 1])));
          // emplace leaves an existing entry alone and returns false in second, so on a clash
          // keys[key] still names the first owner of the letter for the message.
          EXPECT_TRUE(keys.emplace(key, control).second)
              << control << " and " << keys[key] << " share &" << key;
        }
      }
      // Catches a name that has no row in the table. The inner loop would skip it without a failed
      // check, but it also adds no key, so the count falls short of the list.
      EXPECT_EQ(keys.size(), menu.size());
    }
  }
}

// --- Marker files -----------------------------------------------------------

struct Marker {
  // Also the name of the test case, handed to gtest by the lambda below, so it may hold letters,
  // digits and underscores and must be unique.
  const char* name;
  const char* file;  // null: no marker
  bool folder;       // a folder of that name instead of a file
  Language language;
  // gtest finds this by argument-dependent lookup and prints the name; otherwise it would print
  // the struct as raw bytes.
  friend void PrintTo(const Marker& m, std::ostream* os) { *os << m.name; }
};

// The fixture brings the gtest base class with it, so the parameter comes from WithParamInterface;
// TestWithParam would add a second testing::Test.
class MarkerTest : public testing::FormTest, public ::testing::WithParamInterface<Marker> {};

// The marker is put on disk before Start(), since the captions are replaced while the form starts.
// One created later would not be seen by this window.
TEST_P(MarkerTest, MarkerFileSwitchesEveryCaption) {
  const Marker& m = GetParam();
  if (m.file != nullptr && m.folder) {
    // A folder with the name of a marker must not switch the language: the case that sets this
    // flag expects English.
    std::filesystem::create_directory(m.file);
  } else if (m.file != nullptr) {
    WriteText(m.file, "");  // an empty file is enough
  }
  WritePicture(40, 50);
  Start();

  // The language and the captions are checked apart, so a failure tells whether the marker was
  // missed or the replacement went wrong.
  EXPECT_EQ(session().UiLanguage(), m.language);
  // Reads the captions off the running window and not from the table, so a row that is present but
  // never applied to its control fails here.
  for (const Caption& c : kCaptions) {
    EXPECT_EQ(c.read(form()), m.language == Language::Japanese ? c.japanese : c.english)
        << c.control;
  }
  // Not translated.
  EXPECT_EQ(S(form().windowTitle()), "Vantrel");
  // The blank after "On" belongs to the caption and is compared with it.
  EXPECT_EQ(S(Find<QRadioButton>("RadioGroup1On")->text()), "On ");
  EXPECT_EQ(S(Find<QRadioButton>("RadioGroup1Off")->text()), "Off");
}

// Each of the three file names is tried alone, so each has to be enough by itself. None shows the
// default and JpTxtFolder shows that the name alone does not count.
INSTANTIATE_TEST_SUITE_P(Markers, MarkerTest,
                         ::testing::Values(Marker{"None", nullptr, false, Language::English},
                                           Marker{"JpTxt", "jp.txt", false, Language::Japanese},
                                           Marker{"JpDoc", "jp.doc", false, Language::Japanese},
                                           Marker{"JpBmp", "jp.bmp", false, Language::Japanese},
                                           Marker{"JpTxtFolder", "jp.txt", true,
                                                  Language::English}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Prompts and messages ---------------------------------------------------

struct LanguageCase {
  const char* name;
  Language language;
  // The message expected when the form starts without a picture.
  const char* noBitmap;
  const char* linesCaption;
  const char* linesPrompt;
  const char* inputCaption;
  const char* inputPrompt;
  // Object name of the mirror button to press. English presses Button8 and Japanese Button9, so
  // the two cases together reach both buttons, and mirrorMessage has to fit the button chosen:
  // H_image.csv goes with Button8, V_image.csv with Button9.
  const char* mirror;
  const char* mirrorMessage;
  friend void PrintTo(const LanguageCase& l, std::ostream* os) { *os << l.name; }
};

class LanguageTest : public testing::FormTest, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  // Runs before the test body and so before Start(), which is when the marker has to exist.
  // English needs no file.
  void SetUp() override {
    if (GetParam().language == Language::Japanese) {
      WriteText("jp.txt", "");
    }
  }
};

// No WritePicture() before Start(). The comparison is with a list of one, so a second message
// would fail it too.
TEST_P(LanguageTest, NoPictureMessage) {
  Start();
  EXPECT_EQ(dialogs().Messages(), Texts{GetParam().noBitmap});
}

TEST_P(LanguageTest, PromptsAndTheMirrorMessage) {
  const LanguageCase& l = GetParam();
  WritePicture(40, 50);
  Start();  // the reference-lines question is cancelled
  // Asserted first because the next two lines read element 0.
  ASSERT_EQ(dialogs().shown().size(), 1u);
  EXPECT_EQ(dialogs().shown()[0].caption, l.linesCaption);
  EXPECT_EQ(dialogs().shown()[0].text, l.linesPrompt);

  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  // The typed number goes into the selected cell, so the selection comes before the command.
  SelectCell(1, 1);
  // The answer is queued before the trigger: trigger() runs the handler at once, and the scripted
  // dialog has to find its answer while that handler is running.
  dialogs().QueueInput("7");
  Find<QAction>("Inputdirect1")->trigger();
  EXPECT_EQ(dialogs().LastInput().caption, l.inputCaption);
  EXPECT_EQ(dialogs().LastInput().prompt, l.inputPrompt);
  EXPECT_EQ(CellText(1, 1), "7");

  // The mirror buttons start disabled and Button7 enables them. Without this press click() on the
  // next line would do nothing, because a disabled button ignores it, and no message would come.
  Find<QPushButton>("Button7")->click();
  Find<QPushButton>(l.mirror)->click();
  EXPECT_EQ(dialogs().Messages(), Texts{l.mirrorMessage});
  EXPECT_TRUE(dialogs().Errors().empty());
}

// These texts are written out in full and not taken from ui/texts.h, so that a change to a text
// there is noticed. A deliberate change has to be made in both places.
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageTest,
    ::testing::Values(LanguageCase{"English", Language::English,
                                   "No Bitmap file !! This Program cannot run.", "Holizonal Lines",
                                   "if you need holizonal lines, input 10-15", "Input",
                                   "Direct Input", "Button8", "Open H_image.csv and create chart."},
                      // The Japanese mirror message starts with the file name.
                      LanguageCase{"Japanese", Language::Japanese,
                                   "Bitmapファイルがないので、プログラムを始動できません。", "横線",
                                   "横線が必要なときには10-15の数字を入力", "入力",
                                   "直接入力する数字", "Button9",
                                   "V_image.csvのファイルを開いてグラフを作成して下さい。"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Glyphs -----------------------------------------------------------------

// How `text` comes out in `font` once font fallback has done its work: the
// families used, and whether any character fell to the missing-glyph box
// (glyph index 0) or found no font at all.
struct Shaped {
  // One entry for each glyph run, in the order of the runs, so a family can appear more than once
  // when the text switches between fonts.
  std::vector<std::string> families;
  bool missing = false;
};

// Lays the text out without drawing it, which makes Qt choose fallback fonts as it would for a
// widget. The line has to be created between beginLayout and endLayout; with no line there would
// be no runs, and each character would count as missing. An empty text gives no families and
// missing false.
Shaped Shape(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  Shaped shaped;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    shaped.families.push_back(S(run.rawFont().familyName()));
    for (const quint32 glyph : run.glyphIndexes()) {
      // Joined with || so that one missing glyph marks the whole text, whatever follows it.
      shaped.missing = shaped.missing || glyph == 0;
    }
  }
  // Second check, for a character that produced no glyph and so no index 0 to find. It is enough
  // that one of the fonts used has the character, even if another run drew it. A QChar is one
  // UTF-16 unit, so a character outside the basic plane would be tested as two halves; the
  // captions passed in have none.
  for (const QChar ch : text) {
    bool supported = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      supported = supported || run.rawFont().supportsCharacter(ch);
    }
    shaped.missing = shaped.missing || !supported;
  }
  return shaped;
}

// One run in a Japanese face is enough. A mixed caption such as "始点(x,y)" may take its Latin part
// from the control's own font, so asking for the face in each run would be too strict. The result
// is false when there are no families.
bool UsesIpaGothic(const Shaped& shaped) {
  for (const std::string& family : shaped.families) {
    if (family == "IPAGothic" || family == "IPAPGothic") {
      return true;
    }
  }
  return false;
}

using GlyphTest = testing::FormTest;

// Works in two steps: one button is grabbed to see that a caption really leaves marks, then the
// captions of buttons, boxes and menus are shaped with their fonts. Counting pixels alone would
// not do, since the box for a missing glyph is dark as well.
TEST_F(GlyphTest, JapaneseCaptionsAreDrawnWithAJapaneseFont) {
  WriteText("jp.txt", "");
  WritePicture(40, 50);
  Start();
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));

  // The button as drawn: its caption leaves dark pixels on the button face.
  QPushButton* safety = Find<QPushButton>("Button7");
  // If the caption were still the English one, the pixels counted below would say nothing about
  // Japanese text.
  ASSERT_EQ(S(safety->text()), "安全装置");
  const QImage image = safety->grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // qGray runs from 0 for black to 255 for white, so below 96 keeps the strokes and leaves out
      // a light button face and the paler edges of smoothed letters.
      dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    }
  }
  // Well above zero, so that a few stray dark pixels do not pass for a caption.
  EXPECT_GT(dark, 20) << "the caption was drawn";

  // The font travels with the text because the controls need not share one, and fallback starts
  // from the font the control asks for.
  struct Drawn {
    const char* control;
    QString text;
    QFont font;
  };
  std::vector<Drawn> drawn;
  for (QPushButton* b :
       {Find<QPushButton>("Button1"), Find<QPushButton>("Button2"), Find<QPushButton>("Button3"),
        Find<QPushButton>("Button4"), Find<QPushButton>("Button5"), Find<QPushButton>("Button6"),
        Find<QPushButton>("Button7"), Find<QPushButton>("Button8"), Find<QPushButton>("Button9")}) {
    drawn.push_back({"button", b->text(), b->font()});
  }
  drawn.push_back({"RadioGroup1", Find<QGroupBox>("RadioGroup1")->title(),
                   Find<QGroupBox>("RadioGroup1")->font()});
  drawn.push_back(
      {"GroupBox1", Find<QGroupBox>("GroupBox1")->title(), Find<QGroupBox>("GroupBox1")->font()});
  // actions() does not descend into submenus, so cRearLine1 is named here for its items; its own
  // title comes in as an action of PopupMenu2.
  for (QMenu* menu :
       {Find<QMenu>("PopupMenu1"), Find<QMenu>("PopupMenu2"), Find<QMenu>("cRearLine1")}) {
    for (const QAction* action : menu->actions()) {
      // A separator has no text. Shaped, it would give no families, and the check for a Japanese
      // face would fail on it.
      if (!action->isSeparator()) {
        // The & marks the access key and is not drawn as a character, so it is taken out before
        // shaping. text() returns a copy, so the action keeps its caption.
        drawn.push_back({"menu item", action->text().remove(QLatin1Char('&')), menu->font()});
      }
    }
  }
  for (const Drawn& d : drawn) {
    const Shaped shaped = Shape(d.text, d.font);
    EXPECT_FALSE(shaped.missing) << d.control << " " << S(d.text);
    // Asked for as well as the missing check, because another font on the machine might also hold
    // these characters. The message names the family that the requested font resolves to, which
    // tells a wrong control font from a failed fallback.
    EXPECT_TRUE(UsesIpaGothic(shaped))
        << d.control << " " << S(d.text) << " in " << S(QFontInfo(d.font).family());
  }
}

}  // namespace
}  // namespace vantrel
