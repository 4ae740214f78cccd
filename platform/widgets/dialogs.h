// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialogs the program shows: the plain message box, the error box,
// the yes/no question, the input box and a choice among options. The window talks to this
// interface; the Qt implementation shows real modal dialogs (tests put a scripted one in its
// place). Every text is shown as plain text: cells and file names reach these boxes, and markup in
// them must neither format nor load anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/file_dialogs.h"

class QWidget;

namespace vantrel {

struct InputRequest {
  std::string caption;
  std::string prompt;
  std::string initial;
  int maxLength = 255;
  bool rejectComma = false;       // the field refuses a typed or pasted ","
  bool rejectLineBreaks = false;  // the field refuses a typed or pasted CR or LF
};

// A choice among a few options, one of them chosen when the box opens.
struct ChoiceRequest {
  std::string caption;
  std::string prompt;
  std::vector<std::string> options;
  int initial = 0;
};

// The button of a yes/no question that Enter presses.
enum class DefaultAnswer { No, Yes };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Plain modal message: the application title as caption, no icon, one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The error box: stop icon, one OK button; `text` is already ErrorBoxText(...),
  // the fixed message. `reason`, when not empty, is shown below it: which
  // file and why, in the interface's language.
  virtual void ShowError(const std::string& text, const std::string& reason) = 0;
  void ShowError(const std::string& text) { ShowError(text, {}); }
  // A yes/no question: the application title as caption, question icon, Yes
  // and No buttons, `byDefault` the default button (Enter); Escape and the
  // close box answer No. True for Yes. Most questions have No as default: one
  // key must not choose what cannot be taken back.
  bool Ask(const std::string& text) { return Ask(text, DefaultAnswer::No); }
  virtual bool Ask(const std::string& text, DefaultAnswer byDefault) = 0;
  // The modal input box; nullopt when cancelled.
  virtual std::optional<std::string> Input(const InputRequest& request) = 0;
  // A modal list of options; the chosen option's index, nullopt when cancelled.
  virtual std::optional<int> Choose(const ChoiceRequest& request) = 0;
  // The save dialog offering `request.fileName` in `request.folder`, which
  // asks before it replaces a file; the path chosen, nullopt when cancelled.
  virtual std::optional<std::string> AskSaveFile(const FileRequest& request) = 0;
};

class QtDialogs : public Dialogs {
 public:
  QtDialogs(std::string title, QWidget* parent = nullptr)
      : title_(std::move(title)), parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& text) override;
  using Dialogs::ShowError;
  void ShowError(const std::string& text, const std::string& reason) override;
  using Dialogs::Ask;
  bool Ask(const std::string& text, DefaultAnswer byDefault) override;
  std::optional<std::string> Input(const InputRequest& request) override;
  std::optional<int> Choose(const ChoiceRequest& request) override;
  std::optional<std::string> AskSaveFile(const FileRequest& request) override;

 private:
  std::string title_;
  QWidget* parent_;
};

}  // namespace vantrel
