#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QString Q(const std::string& text) {
  // The explicit length keeps text after an embedded zero byte, which a plain C string conversion
  // would drop.
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

void QtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, Q(title_), Q(text), QMessageBox::Ok, parent_);
  box.exec();
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Q(title_), Q(text), QMessageBox::Ok, parent_);
  box.exec();
}

std::optional<std::string> QtDialogs::Input(const InputRequest& request) {
  QDialog dialog(parent_);
  dialog.setWindowTitle(Q(request.caption));
  // The layout and widgets made with new belong to the dialog on the stack, which deletes them on
  // either return.
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(Q(request.prompt), &dialog);
  auto* edit = new QLineEdit(Q(request.initial), &dialog);
  edit->setMaxLength(request.maxLength);
  if (request.rejectComma) {
    // Any text without a comma; the validator also refuses pasted commas.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^,]*")), edit));
  }
  prompt->setBuddy(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // The class library's cancel caption, the same in both interface languages.
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(prompt);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  // Escape and the window's close button reject too. A cancel gives nullopt, while OK on an empty
  // field gives an empty string, so callers can tell them apart.
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QByteArray bytes = edit->text().toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void ScriptedDialogs::ShowMessage(const std::string& text) {
  shown_.push_back({Shown::Message, text, {}});
}

void ScriptedDialogs::ShowError(const std::string& text) {
  shown_.push_back({Shown::Error, text, {}});
}

std::optional<std::string> ScriptedDialogs::Input(const InputRequest& request) {
  lastInput_ = request;
  // Recorded before the queue is checked, so a question that ends as a cancel is still listed.
  shown_.push_back({Shown::Input, request.prompt, request.caption});
  if (answers_.empty()) {
    return std::nullopt;
  }
  // A queued nullopt acts as a cancel for this one question, like an empty queue, but is used up.
  std::optional<std::string> answer = std::move(answers_.front());
  answers_.pop_front();
  // Behave as the real field: it refuses commas and stops at its length.
  if (answer && request.rejectComma) {
    // Commas go before the length is checked: with a limit of 3, "a,bc" becomes "abc" and is not
    // cut.
    std::erase(*answer, ',');
  }
  if (answer && answer->size() > std::size_t(request.maxLength)) {
    answer->resize(std::size_t(request.maxLength));
  }
  return answer;
}

std::vector<std::string> ScriptedDialogs::Errors() const {
  std::vector<std::string> out;
  for (const Shown& s : shown_) {
    if (s.kind == Shown::Error)
      out.push_back(s.text);
  }
  return out;
}

std::vector<std::string> ScriptedDialogs::Messages() const {
  std::vector<std::string> out;
  for (const Shown& s : shown_) {
    if (s.kind == Shown::Message)
      out.push_back(s.text);
  }
  return out;
}

}  // namespace vantrel
