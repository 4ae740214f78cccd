// SPDX-License-Identifier: GPL-3.0-or-later
// One way for tests to check that an action fails with a given error class
// and message, instead of a try/catch block in every test.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace vantrel::testing {

// What ErrorMessage returns when the action threw nothing.
inline constexpr char kNothingThrown[] = "(nothing thrown)";

// Runs `action` and returns the message of the E it throws. Where it throws
// nothing, or something that is no E, the result says so in brackets, which no
// expected message matches: one EXPECT_EQ checks both class and text.
template <class E, class Action>
std::string ErrorMessage(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("(another error: ") + e.what() + ")";
  }
  return kNothingThrown;
}

// Runs `action` and returns a copy of the E it throws, for errors that carry
// more than their message; nothing when it throws none.
template <class E, class Action>
std::optional<E> Thrown(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const E& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace vantrel::testing
