// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picture_choice.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <algorithm>
#include <memory>

#include "platform/widgets/file_dialogs.h"

namespace vantrel {

namespace {

// The settings of every run of the program by this user, whatever the
// program file is called.
std::unique_ptr<QSettings> Settings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("vantrel"), QStringLiteral("vantrel"));
}

constexpr const char* kRecent = "recent";
constexpr const char* kPath = "path";
constexpr const char* kPage = "page";

// Replaces the whole stored list. QSettings writes pending changes back when it is destroyed, here
// on return.
void Store(const std::vector<RecentPicture>& recent) {
  const std::unique_ptr<QSettings> settings = Settings();
  // Writing an array leaves old entries beyond its new size alone: going from 10 entries to 3
  // would keep entries 4 to 10 in the settings.
  settings->remove(kRecent);
  settings->beginWriteArray(kRecent, int(recent.size()));
  for (std::size_t i = 0; i < recent.size(); ++i) {
    settings->setArrayIndex(int(i));
    // The path's bytes as they are: a file name need not be UTF-8.
    settings->setValue(kPath, QByteArray::fromStdString(recent[i].path));
    settings->setValue(kPage, recent[i].pdfPage);
  }
  settings->endArray();
}

}  // namespace

std::string HomeFolder() {
  return QFile::encodeName(QDir::homePath()).toStdString();
}

std::vector<RecentPicture> RecentPictures() {
  const std::unique_ptr<QSettings> settings = Settings();
  std::vector<RecentPicture> recent;
  const int count = settings->beginReadArray(kRecent);
  for (int i = 0; i < count; ++i) {
    settings->setArrayIndex(i);
    const std::string path = settings->value(kPath).toByteArray().toStdString();
    // A missing value reads as an empty path and is dropped, as is a relative path. The empty test
    // comes first because front() needs a character.
    if (!path.empty() && path.front() == '/') {
      // A page that is missing or not a number reads as 0, and a negative one is raised to 0.
      recent.push_back({path, std::max(0, settings->value(kPage).toInt())});
    }
  }
  settings->endArray();
  // Cut after the filter, so that dropped entries take no place from the others.
  if (recent.size() > kRecentPictureCount) {
    recent.resize(kRecentPictureCount);
  }
  return recent;
}

void RememberPicture(const RecentPicture& opened) {
  // The stored list is read afresh here, so pictures another run has stored in the meantime stay
  // in it.
  Store(WithOpened(RecentPictures(), opened));
}

void ForgetRecentPicture(const RecentPicture& gone) {
  Store(Without(RecentPictures(), gone));
}

std::optional<std::string> ChoosePicture(QWidget* parent, Language language,
                                         const std::string& folder) {
  FileRequest request;
  request.caption = OpenPictureCaption(language);
  // An empty folder is worked out from the stored list, read again for this call.
  request.folder = folder.empty() ? LastPictureFolder(RecentPictures(), HomeFolder()) : folder;
  request.filters = OpenPictureFilters(language);
  return AskFileToOpen(parent, request);
}

}  // namespace vantrel
