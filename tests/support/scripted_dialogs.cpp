// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_dialogs.h"

namespace vantrel {

// Plays the user's part for the window's dialogs: a box is recorded, then answered from the front
// of its own queue, or by a fixed fallback when that queue is empty. Recording comes before the
// queue is looked at, so a WhileShown hook can still queue the answer to the very box it is
// watching. Messages and errors take no answer. Tests read the record back by kind through
// TextsOf.
void ScriptedDialogs::Record(Shown shown) {
  shown_.push_back(std::move(shown));
  if (whileShown_) {
    // The hook's reference points into shown_, so it dangles once the hook clears the record or
    // causes another box to be recorded.
    whileShown_(shown_.back());
  }
}

void ScriptedDialogs::ShowMessage(const std::string& text) {
  Record({Shown::Message, text, {}});
}

void ScriptedDialogs::ShowError(const std::string& text, const std::string& reason) {
  Record({Shown::Error, text, {}, DefaultAnswer::No, reason});
}

bool ScriptedDialogs::Ask(const std::string& text, DefaultAnswer byDefault) {
  Record({Shown::Question, text, {}, byDefault});
  if (questionAnswers_.empty()) {
    return false;
  }
  const std::optional<bool> yes = questionAnswers_.front();
  questionAnswers_.pop_front();
  // Only a queued nullopt takes the default; a queued false stays No even where the default is
  // Yes.
  return yes.value_or(byDefault == DefaultAnswer::Yes);
}

std::optional<std::string> ScriptedDialogs::Input(const InputRequest& request) {
  lastInput_ = request;
  Record({Shown::Input, request.prompt, request.caption});
  if (answers_.empty()) {
    return std::nullopt;
  }
  std::optional<std::string> answer = std::move(answers_.front());
  answers_.pop_front();
  // Behave as the real field typed into: it refuses commas and line breaks
  // and stops at its length.
  if (answer && request.rejectComma) {
    std::erase(*answer, ',');
  }
  if (answer && request.rejectLineBreaks) {
    std::erase_if(*answer, [](char c) { return c == '\r' || c == '\n'; });
  }
  // Cutting comes after the removals: "1,234" with commas refused and a length of 4 gives "1234",
  // not "123".
  if (answer && answer->size() > std::size_t(request.maxLength)) {
    answer->resize(std::size_t(request.maxLength));
  }
  return answer;
}

std::optional<int> ScriptedDialogs::Choose(const ChoiceRequest& request) {
  lastChoice_ = request;
  Record({Shown::Choice, request.prompt, request.caption});
  if (choices_.empty()) {
    return std::nullopt;
  }
  std::optional<int> choice = choices_.front();
  choices_.pop_front();
  // A queued nullopt never equals kInitialChoice, so a cancel passes through to the return below.
  if (choice == kInitialChoice) {
    return request.initial;
  }
  return choice;
}

std::optional<std::string> ScriptedDialogs::AskSaveFile(const FileRequest& request) {
  lastSaveFile_ = request;
  Record({Shown::SaveFile, request.fileName, request.caption});
  if (saveFiles_.empty()) {
    return request.folder.empty() ? request.fileName : request.folder + "/" + request.fileName;
  }
  // A queued path is returned as it stands, without the request's folder in front.
  std::optional<std::string> path = std::move(saveFiles_.front());
  saveFiles_.pop_front();
  return path;
}

// Entries whose field is empty are kept too, so Errors() and ErrorReasons() match index by index.
std::vector<std::string> ScriptedDialogs::TextsOf(Shown::Kind kind,
                                                  std::string Shown::*field) const {
  std::vector<std::string> out;
  for (const Shown& s : shown_) {
    if (s.kind == kind)
      out.push_back(s.*field);
  }
  return out;
}

std::vector<std::string> ScriptedDialogs::Errors() const {
  return TextsOf(Shown::Error);
}

std::vector<std::string> ScriptedDialogs::ErrorReasons() const {
  return TextsOf(Shown::Error, &Shown::reason);
}

std::vector<std::string> ScriptedDialogs::Messages() const {
  return TextsOf(Shown::Message);
}

std::vector<std::string> ScriptedDialogs::Questions() const {
  return TextsOf(Shown::Question);
}

}  // namespace vantrel
