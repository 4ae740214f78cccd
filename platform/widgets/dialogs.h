// The modal dialogs the program shows: the plain message box, the error box,
// the yes/no question and the input box. The window talks to this interface;
// the Qt implementation shows real modal dialogs, the scripted one answers from
// a queue and records what was shown, so tests can drive every prompt. Every
// text is shown as plain text: cells and file names reach these boxes, and
// markup in them must neither format nor load anything.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Plain modal message: the application title as caption, no icon, one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The error box: stop icon, one OK button; `text` is already ErrorBoxText(...).
  virtual void ShowError(const std::string& text) = 0;
  // A yes/no question: the application title as caption, question icon, Yes
  // and No buttons with No the default. True for Yes.
  virtual bool Ask(const std::string& text) = 0;
  // The modal input box; nullopt when cancelled.
  virtual std::optional<std::string> Input(const InputRequest& request) = 0;
};

class QtDialogs : public Dialogs {
 public:
  QtDialogs(std::string title, QWidget* parent = nullptr)
      : title_(std::move(title)), parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool Ask(const std::string& text) override;
  std::optional<std::string> Input(const InputRequest& request) override;

 private:
  std::string title_;
  QWidget* parent_;
};

// Answers input boxes and questions from queues: an input box with no queued
// answer is cancelled (nullopt = cancel), a question with none is answered No.
// Records everything shown, in order.
class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    enum Kind { Message, Error, Input, Question } kind;
    std::string text;     // message text, error text, question, or the input prompt
    std::string caption;  // input caption (empty for the other boxes)
  };

  void QueueInput(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
  void QueueAnswer(bool yes) { questionAnswers_.push_back(yes); }
  // Runs while each box is "open", after it is recorded: what a user or the
  // system might do meanwhile.
  void WhileShown(std::function<void(const Shown&)> hook) { whileShown_ = std::move(hook); }
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool Ask(const std::string& text) override;
  std::optional<std::string> Input(const InputRequest& request) override;

  const std::vector<Shown>& shown() const { return shown_; }
  std::vector<std::string> Errors() const;
  std::vector<std::string> Messages() const;
  std::vector<std::string> Questions() const;
  void Clear() { shown_.clear(); }
  const InputRequest& LastInput() const { return lastInput_; }

 private:
  void Record(Shown shown);
  std::vector<std::string> TextsOf(Shown::Kind kind) const;

  std::deque<std::optional<std::string>> answers_;
  std::deque<bool> questionAnswers_;
  std::function<void(const Shown&)> whileShown_;
  std::vector<Shown> shown_;
  InputRequest lastInput_;
};

}  // namespace vantrel
