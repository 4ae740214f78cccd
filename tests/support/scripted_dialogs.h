// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs for tests: answers from queues, and a record of every box shown, so
// a test can drive every prompt of the real window.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/dialogs.h"

namespace vantrel {

// Answers input boxes and questions from queues: an input box with no queued
// answer is cancelled (nullopt = cancel), a question with none is answered No,
// whatever its default button. Records everything shown, in order.
class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    enum Kind { Message, Error, Input, Question, Choice, SaveFile } kind;
    // message text, error text, question, the input or choice prompt, or the
    // file name a save dialog offered
    std::string text;
    std::string caption;  // input, choice or save dialog caption (empty for the other boxes)
    DefaultAnswer byDefault = DefaultAnswer::No;  // a question's default button
    std::string reason = {};  // the error box's second line (empty for the other boxes)
  };

  void QueueInput(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
  void QueueAnswer(bool yes) { questionAnswers_.push_back(yes); }
  // The next question is answered as Enter would: with its default button.
  void QueueDefaultAnswer() { questionAnswers_.push_back(std::nullopt); }
  // A choice box with no queued choice is cancelled; kInitialChoice takes the
  // option the box opened on, as Enter would.
  static constexpr int kInitialChoice = -1;
  void QueueChoice(std::optional<int> index) { choices_.push_back(index); }
  // A save dialog with no queued answer takes the name it offered in the
  // folder it opened in, as Enter would; nullopt cancels it, a path is typed.
  void QueueSaveFile(std::optional<std::string> path) { saveFiles_.push_back(std::move(path)); }
  // Runs while each box is "open", after it is recorded: what a user or the
  // system might do meanwhile.
  void WhileShown(std::function<void(const Shown&)> hook) { whileShown_ = std::move(hook); }
  void ShowMessage(const std::string& text) override;
  using Dialogs::ShowError;
  void ShowError(const std::string& text, const std::string& reason) override;
  using Dialogs::Ask;
  bool Ask(const std::string& text, DefaultAnswer byDefault) override;
  std::optional<std::string> Input(const InputRequest& request) override;
  std::optional<int> Choose(const ChoiceRequest& request) override;
  std::optional<std::string> AskSaveFile(const FileRequest& request) override;

  const std::vector<Shown>& shown() const { return shown_; }
  // The error boxes' first lines, the fixed messages.
  std::vector<std::string> Errors() const;
  // Their second lines, which file and why, one per error box ("" for none).
  std::vector<std::string> ErrorReasons() const;
  std::vector<std::string> Messages() const;
  std::vector<std::string> Questions() const;
  void Clear() { shown_.clear(); }
  const InputRequest& LastInput() const { return lastInput_; }
  const ChoiceRequest& LastChoice() const { return lastChoice_; }
  const FileRequest& LastSaveFile() const { return lastSaveFile_; }

 private:
  void Record(Shown shown);
  std::vector<std::string> TextsOf(Shown::Kind kind,
                                   std::string Shown::*field = &Shown::text) const;

  std::deque<std::optional<std::string>> answers_;
  std::deque<std::optional<bool>> questionAnswers_;  // nullopt: the default button
  std::deque<std::optional<int>> choices_;
  std::deque<std::optional<std::string>> saveFiles_;
  FileRequest lastSaveFile_;
  ChoiceRequest lastChoice_;
  std::function<void(const Shown&)> whileShown_;
  std::vector<Shown> shown_;
  InputRequest lastInput_;
};

}  // namespace vantrel
