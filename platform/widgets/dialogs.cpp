// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/widgets/busy_progress.h"

namespace vantrel {

namespace {

QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Always plain text: the texts quote cells and file names, and Qt would take
// one with markup for rich text, format it and even load an image it names.
int ShowBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
            QMessageBox::StandardButton escapeButton, QWidget* parent,
            const std::string& below = {}) {
  BusyProgress::Interrupt();
  QMessageBox box(icon, Q(title), Q(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  if (!below.empty()) {
    box.setInformativeText(Q(below));
    // The box's format is not the informative text's, and Qt gives no
    // other way to its label.
    for (QLabel* label : box.findChildren<QLabel*>()) {
      if (label->text() == box.informativeText()) {
        label->setTextFormat(Qt::PlainText);
      }
    }
    // A reason with a path reads badly in the narrow box a short first line
    // gives: room for about 64 characters a line.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      grid->addItem(new QSpacerItem(box.fontMetrics().averageCharWidth() * 64, 0,
                                    QSizePolicy::Minimum, QSizePolicy::Minimum),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  box.setDefaultButton(defaultButton);
  box.setEscapeButton(escapeButton);
  return box.exec();
}

}  // namespace

void QtDialogs::ShowMessage(const std::string& text) {
  ShowBox(QMessageBox::NoIcon, title_, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
          parent_);
}

void QtDialogs::ShowError(const std::string& text, const std::string& reason) {
  ShowBox(QMessageBox::Critical, title_, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
          parent_, reason);
}

bool QtDialogs::Ask(const std::string& text, DefaultAnswer byDefault) {
  // Escape and the close box say No, whichever button Enter presses.
  return ShowBox(QMessageBox::Question, title_, text, QMessageBox::Yes | QMessageBox::No,
                 byDefault == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No,
                 QMessageBox::No, parent_) == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::Input(const InputRequest& request) {
  BusyProgress::Interrupt();
  QDialog dialog(parent_);
  dialog.setWindowTitle(Q(request.caption));
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(Q(request.prompt), &dialog);
  prompt->setTextFormat(Qt::PlainText);
  auto* edit = new QLineEdit(Q(request.initial), &dialog);
  edit->setMaxLength(request.maxLength);
  QString refused;
  if (request.rejectComma) {
    refused += QStringLiteral(",");
  }
  if (request.rejectLineBreaks) {
    refused += QStringLiteral("\\r\\n");
  }
  if (!refused.isEmpty()) {
    // The validator refuses a typed character of these, and a paste holding
    // one as a whole: the field stays as it was.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^") + refused + QStringLiteral("]*")), edit));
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
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QByteArray bytes = edit->text().toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::optional<int> QtDialogs::Choose(const ChoiceRequest& request) {
  BusyProgress::Interrupt();
  QDialog dialog(parent_);
  dialog.setWindowTitle(Q(request.caption));
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(Q(request.prompt), &dialog);
  prompt->setTextFormat(Qt::PlainText);
  // A plain list: its items are never taken for markup.
  auto* list = new QListWidget(&dialog);
  for (const std::string& option : request.options) {
    list->addItem(Q(option));
  }
  list->setCurrentRow(request.initial);
  // Every option whole, without scrolling either way.
  const int widest = list->sizeHintForColumn(0);
  const int frame = 2 * list->frameWidth();
  list->setMinimumWidth(widest + frame +
                        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
  if (list->count() > 0) {
    list->setMinimumHeight(list->sizeHintForRow(0) * std::min(list->count(), 12) + frame);
  }
  prompt->setBuddy(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
  layout->addWidget(prompt);
  layout->addWidget(list);
  layout->addWidget(buttons);
  list->setFocus();
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) {
    return std::nullopt;
  }
  return list->currentRow();
}

std::optional<std::string> QtDialogs::AskSaveFile(const FileRequest& request) {
  BusyProgress::Interrupt();
  return AskFileToSave(parent_, request);
}

}  // namespace vantrel
