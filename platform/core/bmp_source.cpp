// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/bmp_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/file_io.h"

namespace vantrel::bmp {

// Supplies the decoder's bytes from a file or from memory through one buffered window. Reader's
// Refill slides unread bytes to the front and reads more behind them; SkipTo moves within the
// window or drops it. Both rely on the source standing at bufferStart_ + end_, just after the last
// buffered byte.
FileSource::FileSource(const std::string& fileName) {
  struct stat st {};
  fd_ = OpenForReading(fileName, &st);
  size_ = static_cast<std::uint64_t>(st.st_size);
}

FileSource::~FileSource() {
  ::close(fd_);
}

std::size_t FileSource::Read(std::uint8_t* dst, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, dst, n);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    // A read interrupted by a signal before any data arrived is simply repeated.
    if (errno != EINTR) {
      throw EReadError(ReadFailure(errno));
    }
  }
}

void FileSource::Skip(std::uint64_t n) {
  if (::lseek(fd_, static_cast<off_t>(n), SEEK_CUR) < 0) {
    throw EReadError(ReadFailure(errno));
  }
}

std::size_t MemorySource::Read(std::uint8_t* dst, std::size_t n) {
  n = std::min(n, size_ - pos_);
  if (n > 0) {
    std::memcpy(dst, data_ + pos_, n);
  }
  pos_ += n;
  return n;
}

void MemorySource::Skip(std::uint64_t n) {
  pos_ = static_cast<std::size_t>(std::min<std::uint64_t>(size_, pos_ + n));
}

Reader::Reader(BmpDecoder::Source& source, std::vector<std::uint8_t>& buffer)
    : source_(source), buffer_(buffer) {
  if (buffer_.size() < BmpDecoder::kChunkBytes) {
    buffer_.resize(BmpDecoder::kChunkBytes);
  }
}

bool Reader::Refill(std::size_t n) {
  const std::size_t left = end_ - pos_;
  if (left > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, left);
  }
  // Moves with the discarded bytes, so that stream offsets stay right after the slide.
  bufferStart_ += pos_;
  pos_ = 0;
  end_ = left;
  while (end_ < n) {
    const std::size_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
      // The source has ended; the bytes gathered so far stay available.
      return false;
    }
    end_ += got;
  }
  return true;
}

void Reader::SkipTo(std::uint64_t offset) {
  // The offset must not lie behind the current position, as the unsigned difference would wrap.
  const std::uint64_t ahead = offset - Offset();
  if (ahead <= Available()) {
    pos_ += static_cast<std::size_t>(ahead);
    return;
  }
  // The source is already past the buffered bytes, so only the distance beyond them is skipped.
  source_.Skip(offset - (bufferStart_ + end_));
  bufferStart_ = offset;
  pos_ = end_ = 0;
}

}  // namespace vantrel::bmp
