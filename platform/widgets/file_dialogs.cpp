// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace vantrel {

namespace {

// Runs one modal Qt file dialog for both opening and saving. The two entry points hand their
// request to Ask() with a different accept mode; it fills the dialog from the request, runs it and
// returns the first selected path, or nullopt.
QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<std::string> Ask(QWidget* parent, const FileRequest& request,
                               QFileDialog::AcceptMode mode) {
  // Captions and filters are UTF-8, but paths are bytes in the system's file name encoding: folder
  // and name go in through decodeName() and the result comes back through encodeName().
  QFileDialog dialog(parent, Q(request.caption), QFile::decodeName(request.folder.c_str()));
  dialog.setObjectName(mode == QFileDialog::AcceptOpen ? QStringLiteral("OpenFileDialog")
                                                       : QStringLiteral("SaveFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  QStringList filters;
  for (const std::string& filter : request.filters) {
    filters << Q(filter);
  }
  dialog.setNameFilters(filters);
  if (!request.defaultSuffix.empty()) {
    dialog.setDefaultSuffix(Q(request.defaultSuffix));
  }
  if (!request.fileName.empty()) {
    dialog.selectFile(QFile::decodeName(request.fileName.c_str()));
  }
  // The second test keeps constFirst() from being called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace

std::optional<std::string> AskFileToOpen(QWidget* parent, const FileRequest& request) {
  return Ask(parent, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> AskFileToSave(QWidget* parent, const FileRequest& request) {
  return Ask(parent, request, QFileDialog::AcceptSave);
}

}  // namespace vantrel
