// SPDX-License-Identifier: GPL-3.0-or-later
// Where a BMP file's bytes come from (a file or a block of memory), and the
// reader that windows them through the bitmap's reusable chunk buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bmp_decoder.h"
#include "platform/core/byte_fields.h"
#include "platform/core/errors.h"

namespace vantrel {

class BmpDecoder::Source {
 public:
  virtual ~Source() = default;
  // Total length in bytes, known before reading (fstat for files).
  virtual std::uint64_t Size() const = 0;
  // Up to n bytes at the current position; 0 only at the end of the data.
  virtual std::size_t Read(std::uint8_t* dst, std::size_t n) = 0;
  // Moves the current position forward by n bytes.
  virtual void Skip(std::uint64_t n) = 0;
};

namespace bmp {

class FileSource final : public BmpDecoder::Source {
 public:
  // Raises EFOpenError when the file cannot be opened or is not a regular file.
  explicit FileSource(const std::string& fileName);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  std::size_t Read(std::uint8_t* dst, std::size_t n) override;
  void Skip(std::uint64_t n) override;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

class MemorySource final : public BmpDecoder::Source {
 public:
  MemorySource(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

  std::uint64_t Size() const override { return size_; }
  std::size_t Read(std::uint8_t* dst, std::size_t n) override;
  void Skip(std::uint64_t n) override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A window on the source through the reusable chunk buffer. Rows are converted
// straight out of the window, so no more than one chunk is held at a time.
class Reader {
 public:
  Reader(BmpDecoder::Source& source, std::vector<std::uint8_t>& buffer);

  const std::uint8_t* Data() const { return buffer_.data() + pos_; }
  std::size_t Available() const { return end_ - pos_; }
  void Consume(std::size_t n) { pos_ += n; }
  // Offset in the source of Data().
  std::uint64_t Offset() const { return bufferStart_ + pos_; }

  // Makes n contiguous bytes available (n at most a chunk); false when the
  // data ends first, with what there is available.
  bool Ensure(std::size_t n) { return end_ - pos_ >= n || Refill(n); }

  // As Ensure, for data that must be there: a file that ends first is cut
  // short by what it lacks.
  void Need(std::size_t n) {
    if (!Ensure(n)) {
      throw EReadError(CutShort(source_.Size(), Offset() + n));
    }
  }

  // Moves forward to a source offset at or after Offset(), within the source.
  void SkipTo(std::uint64_t offset);

 private:
  // Ensure when the window holds less than n bytes.
  bool Refill(std::size_t n);

  BmpDecoder::Source& source_;
  std::vector<std::uint8_t>& buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t bufferStart_ = 0;
};

}  // namespace bmp
}  // namespace vantrel
