// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a picture file of any kind into a TBitmap, the kind told by the
// file's content: BMP through the program's own decoder, read again on every
// load; PNG, JPEG, GIF, TIFF and WebP through Qt's readers and PDF pages
// through Poppler, whose decoded picture becomes the bitmap's pixels, and is
// given back by the bitmap (TBitmap::RestoreDecoded) while the file keeps its
// identity (device, inode, size and modification time to the nanosecond, plus
// page and resolution for a PDF): a redraw decodes again only a file that
// changed, and the decoded picture is held once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/bitmap.h"

namespace vantrel::formats {

class PictureFiles {
 public:
  // Loads the file with the marks drawn over it, as TBitmap::LoadFromFile
  // does; raises its errors (EFOpenError also for what is not a regular file),
  // and the PDF ones, their reasons naming the file. A failed load leaves the
  // bitmap as it was.
  void Load(TBitmap& bitmap, const std::string& fileName, int pdfPage, int pdfDpi,
            const ColumnMarks& marks);

  // The same as a PictureLoad, for LoadPictureWithGuides.
  PictureLoad Loader(const std::string& fileName, int pdfPage, int pdfDpi);

  // How many files were decoded rather than given back by the bitmap.
  std::uint64_t Decodes() const { return decodes_; }
  // Forgets the last decoded picture, so that the next load decodes.
  void Forget();

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    int pdfPage = 0;
    int pdfDpi = 0;
    bool operator==(const Identity&) const = default;
  };

  // The file last decoded, and the id of its picture in the bitmap it went
  // into (TBitmap::TakeDecoded).
  std::optional<Identity> keptIdentity_;
  std::uint64_t keptId_ = 0;
  std::uint64_t decodes_ = 0;
};

// The number of pages of a PDF file (pdf_reader.cpp); 0 for a file that is no
// PDF Poppler can open, or that cannot be read.
int PdfPageCount(const std::string& fileName);

}  // namespace vantrel::formats
