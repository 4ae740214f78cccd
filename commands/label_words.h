// SPDX-License-Identifier: GPL-3.0-or-later
// The words of print that are tick labels: the rows (X) and columns (Y) of
// them, a word's exponent and marks, and its text as read. The axes finder's
// (axes_finder.h); no window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/chart_marks.h"
#include "model/axes.h"
#include "platform/core/text_reader.h"

namespace vantrel {

// Tick labels' print, in pixels: smaller is noise, larger a title.
constexpr int kSmallestPrint = 5;
constexpr int kLargestPrint = 48;

// How a label's words are written: level, or turned a quarter (read from
// bottom to top, as plotting programs turn them).
enum class Writing { Level, Upright };

// The lines of words that may be an axis' labels, most words first, a few of
// them: X labels side by side at one height, Y labels one above another at
// one right edge (level) or middle (upright).
std::vector<std::vector<const Word*>> LabelLines(const std::vector<Word>& words, Axis axis,
                                                 Writing writing);

// Takes a word's last blobs off when they are level bars across its middle:
// the tick beside a Y label, taken into the word for its closeness.
void DropTrailingTicks(Word& word);

// The text with the marks the word's blobs show (a leading minus, a decimal
// point) and the text reader dropped put back; nullopt when one is missing
// and cannot be put back (0.5 read as 5 would fit the other labels as well)
// or when the word has far more blobs than the text has characters (letters
// left out: "model 2" read as "2").
std::optional<std::string> WithMarks(const Word& word, const std::string& text);

// The word read off the chart: a cut-out scaled up for the reader, turned
// for upright writing, an exponent (10³) read on its own.
std::string ReadWord(const ChartLightness& chart, TextReader& reader, const Word& word,
                     Writing writing, TextSet set);

// Words near the end of a line of labels that are not in it, where programs
// print a factor or an offset: right of or under the last X labels, above
// the Y labels.
std::vector<const Word*> EndWords(const std::vector<Word>& words, Axis axis,
                                  const std::vector<const Word*>& line);

}  // namespace vantrel
