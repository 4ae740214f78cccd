// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/split_at.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// Checks SplitAt, which cuts a text at the first occurrence of a separator and returns one side.
// The side "-" asks for what stands before it and "+" for what follows; other values give an empty
// text. The fields are std::string because one case holds a NUL byte, where a C string would end.
struct SplitCase {
  std::string text;
  std::string separator;
  std::string side;
  std::string result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. The cases have no names, only numbers, and this text tells which one failed.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << "SplitAt('" << c.text << "', '" << c.separator << "', '" << c.side << "')";
}

class SplitAtCase : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtCase, SplitsAtTheFirstOccurrence) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitAt(c.text, c.separator, c.side), c.result);
}

// An empty result is ambiguous: "-" gives it both for ",x", where nothing precedes the comma, and
// for "noext", which has no separator. An empty separator counts as absent, so "+" returns "abc"
// whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitAtCase,
    ::testing::Values(SplitCase{"image.bmp", ".", "-", "image"},
                      SplitCase{"image.bmp", ".", "+", "bmp"}, SplitCase{"a.b.c", ".", "-", "a"},
                      SplitCase{"a.b.c", ".", "+", "b.c"}, SplitCase{"1,300,,298,", ",", "-", "1"},
                      SplitCase{"1,300,,298,", ",", "+", "300,,298,"},
                      SplitCase{",x", ",", "-", ""}, SplitCase{"x,", ",", "+", ""},
                      // separator absent: nothing before it, everything after it
                      SplitCase{"noext", ".", "-", ""}, SplitCase{"noext", ".", "+", "noext"},
                      SplitCase{"", ",", "-", ""}, SplitCase{"", ",", "+", ""},
                      SplitCase{"abc", "", "-", ""}, SplitCase{"abc", "", "+", "abc"},
                      // exact and case-sensitive
                      SplitCase{"aXbx", "x", "-", "aXb"},
                      // a longer separator: only its first character is skipped on the "+" side
                      SplitCase{"a::b", "::", "-", "a"}, SplitCase{"a::b", "::", "+", ":b"},
                      // any other side gives the empty text
                      SplitCase{"a.b", ".", "", ""}, SplitCase{"a.b", ".", "+-", ""},
                      SplitCase{"a.b", ".", "*", ""},
                      // bytes are bytes
                      SplitCase{std::string("a\0b,c", 5), ",", "-", std::string("a\0b", 3)},
                      SplitCase{"\xE7\x94\xBB.\xE5\x83\x8F", ".", "+", "\xE5\x83\x8F"}));

}  // namespace
}  // namespace vantrel
