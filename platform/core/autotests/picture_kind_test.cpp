// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's kind told by its first bytes, whatever the file is called.
#include "platform/core/picture_kind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "support/container_bytes.h"

namespace vantrel {
namespace {

PictureKind KindOfText(const std::string& bytes) {
  return KindOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(KindOf, TellsEachWholeFileByItsSignature) {
  for (const testing::ContainerFile& file : testing::WholeContainerFiles()) {
    EXPECT_EQ(KindOfText(file.bytes), file.kind) << file.extension;
  }
}

// Everything that is no other kind is left to the BMP decoder, which gives
// its errors for what is not a bitmap either.
TEST(KindOf, NeedsTheWholeSignatureAndCallsEverythingElseBmp) {
  using namespace std::string_literals;
  const std::pair<std::string, PictureKind> cases[] = {
      {"BM\x36\x00"s, PictureKind::Bmp},
      {"", PictureKind::Bmp},
      {"\x89PNG\r\n\x1A"s, PictureKind::Bmp},  // one byte short
      {"\x89PNG\r\n\x1A\n"s, PictureKind::Png},
      {"\xFF\xD8"s, PictureKind::Bmp},
      {"\xFF\xD8\xFF"s, PictureKind::Jpeg},
      {"GIF87a", PictureKind::Gif},
      {"GIF89a", PictureKind::Gif},
      {"GIF88a", PictureKind::Bmp},
      {"II*\0"s, PictureKind::Tiff},
      {"MM\0*"s, PictureKind::Tiff},
      {"II\0*"s, PictureKind::Bmp},  // the byte orders' magic numbers crossed
      {"RIFF\x10\0\0\0WEBP"s, PictureKind::WebP},
      {"RIFF\x10\0\0\0WAVE"s, PictureKind::Bmp},  // another RIFF file
      {"RIFF\x10\0\0\0WEB"s, PictureKind::Bmp},
      {"%PDF-1.7", PictureKind::Pdf},
      {"%PDF", PictureKind::Bmp},
      {" %PDF-1.7", PictureKind::Bmp},
  };
  for (const auto& [bytes, kind] : cases) {
    EXPECT_EQ(KindOfText(bytes), kind) << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace vantrel
