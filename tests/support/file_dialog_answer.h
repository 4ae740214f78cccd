// SPDX-License-Identifier: GPL-3.0-or-later
// Answering the program's file dialog (Qt's own, never the desktop's) from
// inside the modal loop it runs, as a user would: what it showed is kept,
// then a name is typed into its file name field and Enter pressed, or the
// dialog is cancelled.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "support/modal_box.h"

namespace vantrel::testing {

// What the dialog showed as it opened.
struct FileDialogSeen {
  bool opened = false;
  bool qtsOwn = false;  // the non-native dialog
  bool save = false;    // a save dialog (else an open one)
  std::string caption;
  std::string folder;
  std::string typedName;  // what its file name field held
  QStringList filters;
};

// Schedules the answer to the next modal dialog: `typed` (a name or a path)
// entered, or Cancel when nullopt. `seen` is filled when the dialog opens.
inline void AnswerFileDialog(QObject* owner, std::optional<std::string> typed,
                             std::shared_ptr<FileDialogSeen> seen) {
  WhenModalOpen(owner, [typed = std::move(typed), seen](QWidget* box) {
    auto* dialog = qobject_cast<QFileDialog*>(box);
    if (dialog == nullptr) {
      box->close();
      return;
    }
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen->opened = true;
    seen->qtsOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
    seen->save = dialog->acceptMode() == QFileDialog::AcceptSave;
    seen->caption = dialog->windowTitle().toStdString();
    seen->folder = dialog->directory().absolutePath().toStdString();
    seen->filters = dialog->nameFilters();
    seen->typedName = field != nullptr ? field->text().toStdString() : "";
    if (!typed || field == nullptr) {
      dialog->reject();
      return;
    }
    if (!typed->empty()) {
      field->setText(QString::fromStdString(*typed));
    }
    QTest::keyClick(field, Qt::Key_Return);
  });
}

}  // namespace vantrel::testing
