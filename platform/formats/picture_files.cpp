// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/formats/picture_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/picture_containers.h"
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
  int Descriptor() const { return fd_; }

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

// The file's bytes mapped for the container checks, which then let them go:
// the decoder reads the file as a stream, so they are not held beside the
// picture it makes.
class MappedFile {
 public:
  MappedFile(int fd, std::size_t size) : size_(size) {
    if (size_ > 0) {
      void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped == MAP_FAILED) {
        throw EReadError(ReadFailure(errno));
      }
      data_ = static_cast<const std::uint8_t*>(mapped);
    }
  }
  ~MappedFile() {
    if (data_ != nullptr) {
      ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_;
};

QImage Decode(PictureKind kind, QFile& file, const std::string& fileName, int pdfPage, int pdfDpi) {
  switch (kind) {
    case PictureKind::Png:
      return ReadPng(file);
    case PictureKind::Tiff:
      if (std::optional<QImage> wide = ReadWideTiff(file)) {
        return *std::move(wide);
      }
      if (!file.seek(0)) {
        throw EReadError();
      }
      return ReadWithQt(kind, file);
    case PictureKind::Jpeg:
    case PictureKind::Gif:
    case PictureKind::WebP:
      return ReadWithQt(kind, file);
    case PictureKind::Pdf:
      return ReadPdfPage(file.handle(), fileName, pdfPage, pdfDpi);
    case PictureKind::Bmp:
      break;
  }
  throw EInvalidGraphic();
}

// Decodes on a thread of its own while this one reports that it works (Qt's
// readers and Poppler tell no share) and lets the user stop: a stopped decode
// finishes on its own and is dropped, the picture shown left as it was. The
// thread reads the file through a descriptor of its own (`fd`, which it
// closes), so that a stopped decode outlives the caller's.
QImage DecodeWhileReporting(PictureKind kind, int fd, const std::string& fileName, int pdfPage,
                            int pdfDpi) {
  auto result = std::make_shared<std::promise<QImage>>();
  std::future<QImage> decoded = result->get_future();
  std::thread([result, kind, fd, fileName, pdfPage, pdfDpi] {
    try {
      QFile file;
      if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EReadError();
      }
      result->set_value(Decode(kind, file, fileName, pdfPage, pdfDpi));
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
        if (keptIdentity_ == identity && bitmap.RestoreDecoded(keptId_, marks)) {
          return;
        }
        {
          // A file cut short would decode partly, or as what a reader makes
          // of it: told whole before anything is decoded.
          const MappedFile bytes(file.Descriptor(), std::size_t(st.st_size));
          CheckContainer(kind, bytes.Data(), bytes.Size());
        }
        const int decoderFd = ::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
        if (decoderFd < 0) {
          throw EReadError(ReadFailure(errno));
        }
        QImage image = DecodeWhileReporting(kind, decoderFd, fileName, pdfPage, pdfDpi);
        ++decodes_;
        // The decoded picture becomes the bitmap's pixels, its only copy: an
        // RGB32 row is whole 32-bit words, with no padding. The bitmap keeps
        // what is drawn over it, to give it back on the next redraw.
        const auto held = std::make_shared<QImage>(std::move(image));
        auto* pixels = reinterpret_cast<std::uint32_t*>(held->bits());
        const std::uint64_t id = TBitmap::NewDecodedId();
        bitmap.TakeDecoded(held->width(), held->height(), pixels, held, id, marks);
        keptIdentity_ = identity;
        keptId_ = id;
        return;
      }
    }
    // Read again on every load: the decoder is as fast as copying a kept one.
    bitmap.LoadFromFile(fileName, marks);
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
  keptId_ = 0;
}

}  // namespace vantrel::formats
