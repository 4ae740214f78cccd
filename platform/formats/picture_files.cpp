// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/formats/picture_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/picture_kind.h"
#include "platform/core/progress.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

class OpenFile {
 public:
  // stat_ is set after fd_ would be: filled in the body.
  explicit OpenFile(const std::string& fileName) { fd_ = OpenForReading(fileName, &stat_); }
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const struct stat& Stat() const { return stat_; }

  // Up to `size` bytes from `offset`; fewer only where the file ends.
  std::size_t ReadAt(char* into, std::size_t size, off_t offset) const {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::pread(fd_, into + done, size - done, offset + off_t(done));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        throw EReadError(ReadFailure(errno));
      }
      if (got == 0) {
        break;
      }
      done += std::size_t(got);
    }
    return done;
  }

 private:
  int fd_ = -1;
  struct stat stat_ {};
};

QImage Decode(PictureKind kind, const QByteArray& bytes, const std::string& fileName, int pdfPage,
              int pdfDpi) {
  switch (kind) {
    case PictureKind::Png:
    case PictureKind::Jpeg:
    case PictureKind::Gif:
    case PictureKind::Tiff:
    case PictureKind::WebP:
      return ReadWithQt(kind, bytes);
    case PictureKind::Pdf:
      return ReadPdfPage(bytes, fileName, pdfPage, pdfDpi);
    case PictureKind::Bmp:
      break;
  }
  throw EInvalidGraphic();
}

// Decodes on a thread of its own while this one reports that it works (Qt's
// readers and Poppler tell no share) and lets the user stop: a stopped decode
// finishes on its own and is dropped, the kept picture left as it was.
QImage DecodeWhileReporting(PictureKind kind, const QByteArray& bytes, const std::string& fileName,
                            int pdfPage, int pdfDpi) {
  auto result = std::make_shared<std::promise<QImage>>();
  std::future<QImage> decoded = result->get_future();
  std::thread([result, kind, bytes, fileName, pdfPage, pdfDpi] {
    try {
      result->set_value(Decode(kind, bytes, fileName, pdfPage, pdfDpi));
    } catch (...) {
      result->set_exception(std::current_exception());
    }
  }).detach();
  while (decoded.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    ReportStoppable(Work::kPicture, 0, 0);
  }
  return decoded.get();
}

}  // namespace

void PictureFiles::Load(TBitmap& bitmap, const std::string& fileName, int pdfPage, int pdfDpi,
                        const ColumnMarks& marks) {
  PictureKind kind = PictureKind::Bmp;
  try {
    {
      const OpenFile file(fileName);
      char head[kKindBytes];
      const std::size_t got = file.ReadAt(head, sizeof head, 0);
      kind = KindOf(reinterpret_cast<const std::uint8_t*>(head), got);
      if (kind != PictureKind::Bmp) {
        const struct stat& st = file.Stat();
        const bool pdf = kind == PictureKind::Pdf;
        const Identity identity{st.st_dev,         st.st_ino,          st.st_size,
                                st.st_mtim.tv_sec, st.st_mtim.tv_nsec, pdf ? pdfPage : 0,
                                pdf ? pdfDpi : 0};
        if (keptIdentity_ != identity) {
          QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
          bytes.truncate(qsizetype(file.ReadAt(bytes.data(), std::size_t(st.st_size), 0)));
          QImage image = DecodeWhileReporting(kind, bytes, fileName, pdfPage, pdfDpi);
          ++decodes_;
          kept_ = std::move(image);
          keptIdentity_ = identity;
        }
      }
    }
    if (kind == PictureKind::Bmp) {
      // Read again on every load: the decoder is as fast as copying a kept one.
      bitmap.LoadFromFile(fileName, marks);
      return;
    }
    bitmap.LoadPixels(kept_.width(), kept_.height(),
                      reinterpret_cast<const std::uint32_t*>(kept_.constBits()),
                      kept_.bytesPerLine() / 4, marks);
  } catch (Exception& e) {
    // Every reader's failure names the file, and a refusal the kind's damage.
    ExplainPictureFailure(e, fileName, kind);
    throw;
  }
}

PictureLoad PictureFiles::Loader(const std::string& fileName, int pdfPage, int pdfDpi) {
  return [this, fileName, pdfPage, pdfDpi](TBitmap& bitmap, const ColumnMarks& marks) {
    Load(bitmap, fileName, pdfPage, pdfDpi, marks);
  };
}

void PictureFiles::Forget() {
  keptIdentity_.reset();
  kept_ = QImage();
}

}  // namespace vantrel::formats
