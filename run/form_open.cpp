// SPDX-License-Identifier: GPL-3.0-or-later
// The ways another picture comes into the window: the Open dialog (Ctrl+O),
// the recent pictures, a PDF's neighbouring pages, a file dropped onto the
// window and a picture pasted from the clipboard. Each ends in the switch of
// form_switch.cpp.
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "model/picture_naming.h"
#include "model/recent_pictures.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/formats/picture_files.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/file_dialogs.h"
#include "platform/widgets/image_view.h"
#include "ui/Unit1.h"
#include "ui/picture_choice.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// The first local file among the dragged things, in the system's encoding of
// file names.
std::optional<std::string> DroppedFile(const QMimeData* data) {
  if (data == nullptr) {
    return std::nullopt;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      return QFile::encodeName(url.toLocalFile()).toStdString();
    }
  }
  return std::nullopt;
}

}  // namespace

std::string TForm1::ShownPictureFolder() const {
  // The working folder is the shown picture's folder.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return session_->PictureSideUp && !error ? here.string() : std::string();
}

void TForm1::Open1Click() {
  // Where the picture shown lies, not where this user last opened one: that
  // may be another running copy's folder.
  if (const std::optional<std::string> chosen =
          ChoosePicture(this, session_->UiLanguage(), ShownPictureFolder())) {
    OpenPicture(*chosen, 1);
  }
}

void TForm1::FillRecentMenu() {
  OpenRecent1->clear();
  const std::vector<RecentPicture> recent = RecentPictures();
  for (const RecentPicture& picture : recent) {
    QString label = QFile::decodeName(
        RecentPictureLabel(picture.path, picture.pdfPage, session_->UiLanguage()).c_str());
    // An "&" of a file name is no access key.
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    connect(OpenRecent1->addAction(label), &QAction::triggered, this,
            [this, picture] { RunGuarded([&] { OpenRecent1Click(picture); }); });
  }
  OpenRecent1->setEnabled(!recent.empty());
}

void TForm1::OpenRecent1Click(const RecentPicture& picture) {
  if (!FileExists(picture.path)) {
    ForgetRecentPicture(picture);
    dialogs_.ShowMessage(RecentPictureGoneMessage(picture.path, session_->UiLanguage()));
    return;
  }
  OpenPicture(picture.path, std::max(1, picture.pdfPage));
}

void TForm1::PreviousPage1Click() {
  TurnPage(-1);
}

void TForm1::NextPage1Click() {
  TurnPage(1);
}

void TForm1::TurnPage(int step) {
  const int page = session_->PdfPage();
  const int next = page + step;
  // Past the first or the last page: nothing.
  if (page == 0 || next < 1 || next > formats::PdfPageCount(session_->Source.fileName)) {
    return;
  }
  OpenPicture(session_->Source.fileName, next);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) {
    event->acceptProposedAction();
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<std::string> file = DroppedFile(event->mimeData());
  if (!file) {
    return;
  }
  event->acceptProposedAction();
  // Opened once the drop is over: the switch may ask questions, and the
  // program the file was dragged from waits for the drop to end.
  QTimer::singleShot(0, this, [this, name = *file] { RunGuarded([&] { FormDrop(name); }); });
}

void TForm1::FormDrop(const std::string& fileName) {
  OpenPicture(fileName, 1);
}

void TForm1::Paste1Click() {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) {
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  FileRequest request;
  request.caption = SavePastedCaption(session_->UiLanguage());
  // Beside the picture shown.
  request.folder = ShownPictureFolder();
  if (request.folder.empty()) {
    request.folder = HomeFolder();
  }
  request.fileName = PastedPictureName(local);
  request.filters = SavePastedFilters(session_->UiLanguage());
  request.defaultSuffix = "png";
  const std::optional<std::string> name = AskFileToSave(this, request);
  if (!name) {
    return;
  }
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  if (!QImageWriter(&png, "png").write(image)) {
    throw EFCreateError(*name);
  }
  WriteFileAtomically(*name, std::string_view(png.data().constData(), std::size_t(png.size())));
  OpenPicture(*name, 1);
}

}  // namespace vantrel
