// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/line_labels_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

// Checks that names and colours given to numbered lines survive being written as CSV text and read
// back. BuildLineLabelsText and ReadLineLabelsText are exercised on strings first, and
// SaveLineLabels and LoadLineLabels then on a real file. The text reader reports trouble through
// the LinesFault passed in, while the file loader throws an ELinesFileError that carries such a
// fault. QuotedField is checked separately for its quoting rule.
TEST(LineLabelsFile, WritesNamesAndColoursAndReadsThemBack) {
  SetLabels labels;
  labels.SetColor(1, 0x1F77B4);
  labels.SetName(1, "sample 1");
  labels.SetName(2, "a, \"b\"\nc");  // quoted, a quote doubled, a line break kept
  labels.SetColor(4, 0xFF7F0E);      // a colour without a name
  const std::string text = BuildLineLabelsText(labels);
  EXPECT_EQ(text,
            "line,color,name\r\n"
            "1,#1f77b4,sample 1\r\n"
            "2,,\"a, \"\"b\"\"\nc\"\r\n"
            "4,#ff7f0e,\r\n");
  LinesFault fault;
  EXPECT_EQ(ReadLineLabelsText(text, fault), labels);
  EXPECT_EQ(fault.problem, LinesProblem::None);
  EXPECT_FALSE(labels.HasColor(2));
  EXPECT_EQ(labels.Name(4), "");
}

TEST(LineLabelsFile, ReadsLinuxLineEndsAndBlankLines) {
  LinesFault fault;
  const SetLabels labels = ReadLineLabelsText("line,color,name\n\n3,#ABCDEF,x y\n\n", fault);
  EXPECT_EQ(fault.problem, LinesProblem::None);
  EXPECT_EQ(labels.Name(3), "x y");
  EXPECT_EQ(labels.Color(3), 0xABCDEFu);
  EXPECT_EQ(labels.Given(), std::vector<int>{3});
}

// Lines and columns count from 1. A bad field is reported at its start, so the stray quote in
// 2,,a"b gives column 4 although it stands at 5. A missing field is reported one past the row's
// end: 2,#000000 has nine characters, hence column 10.
TEST(LineLabelsFile, RefusesADamagedFileWholeSayingWhere) {
  struct Case {
    const char* text;
    LinesProblem problem;
    int line;
    int column;
  };
  const Case cases[] = {
      {"", LinesProblem::NoHeader, 1, 1},
      {"line,colour,name\r\n", LinesProblem::NoHeader, 1, 1},
      {"line,color,name\r\n1,,a\r\n0,,b\r\n", LinesProblem::BadLine, 3, 1},
      {"line,color,name\r\nx,,b\r\n", LinesProblem::BadLine, 2, 1},
      {"line,color,name\r\n2,#12345,b\r\n", LinesProblem::BadColor, 2, 3},
      {"line,color,name\r\n2,red,b\r\n", LinesProblem::BadColor, 2, 3},
      {"line,color,name\r\n2,,\"open\r\n", LinesProblem::BadName, 2, 4},
      {"line,color,name\r\n2,,\"a\"b\r\n", LinesProblem::BadName, 2, 4},
      {"line,color,name\r\n2,,a\"b\r\n", LinesProblem::BadName, 2, 4},
      {"line,color,name\r\n2,#000000\r\n", LinesProblem::FieldCount, 2, 10},
  };
  for (const Case& c : cases) {
    LinesFault fault;
    const SetLabels labels = ReadLineLabelsText(c.text, fault);
    EXPECT_EQ(fault.problem, c.problem) << c.text;
    EXPECT_EQ(fault.line, c.line) << c.text;
    EXPECT_EQ(fault.column, c.column) << c.text;
    EXPECT_TRUE(labels.Given().empty()) << c.text;
  }
}

TEST(LineLabelsFile, SavesBesideTheTableAndRemovesTheFileWithoutNames) {
  testing::TempDir dir;
  const std::string name = (dir / LineLabelsFileName("scan.csv")).string();
  EXPECT_EQ(LineLabelsFileName("scan.csv"), "scan-lines.csv");
  EXPECT_TRUE(LoadLineLabels(name).Given().empty());  // no file: no names
  SetLabels labels;
  labels.SetName(1, "run");
  SaveLineLabels(labels, name);
  EXPECT_EQ(LoadLineLabels(name), labels);
  // Saving empty labels must delete the earlier file, or the old names would come back at the next
  // load.
  SaveLineLabels(SetLabels(), name);
  EXPECT_FALSE(std::filesystem::exists(name));
  testing::WriteFile(name, "line,color,name\r\n1,#zzzzzz,a\r\n");
  try {
    LoadLineLabels(name);
    // Without this the test would pass if nothing were thrown, since the checks below run only in
    // the handler.
    ADD_FAILURE() << "a damaged file was read";
  } catch (const ELinesFileError& error) {
    EXPECT_EQ(error.FileName(), name);
    EXPECT_EQ(error.Fault().problem, LinesProblem::BadColor);
  }
}

// The separator in use decides: a comma forces quotes in comma-separated text but not in
// tab-separated text.
TEST(QuotedField, QuotesOnlyWhatASpreadsheetWouldSplit) {
  EXPECT_EQ(QuotedField("plain name", ','), "plain name");
  EXPECT_EQ(QuotedField("a,b", ','), "\"a,b\"");
  EXPECT_EQ(QuotedField("a,b", '\t'), "a,b");
  EXPECT_EQ(QuotedField("a\tb", '\t'), "\"a\tb\"");
  EXPECT_EQ(QuotedField("say \"hi\"", ','), "\"say \"\"hi\"\"\"");
}

}  // namespace
}  // namespace vantrel
