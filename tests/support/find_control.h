// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of a window found by their object names, as tests find what a
// user sees, so that the window keeps its controls to itself.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace vantrel::testing {

// A control of `window` by its object name (the class library's name of the
// control, "Button7", "Inputdirect1"), as tests find what a user sees; fails
// the test (throws) when there is none of that name and kind.
template <class T>
T* FindControl(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromUtf8(name));
  if (found == nullptr) {
    throw std::runtime_error(std::string("the window has no ") + name);
  }
  return found;
}

}  // namespace vantrel::testing
