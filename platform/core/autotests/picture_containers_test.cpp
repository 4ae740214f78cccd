// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a picture file is whole, told from its container: a whole file of
// each kind passes, every file cut short from it gives the read error, and a
// container that breaks its format's rules gives the invalid-picture error.
// Each file lies in a buffer of its own size, so that the sanitizer build
// catches a read past its end.
#include "platform/core/picture_containers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/container_bytes.h"
#include "support/expect_error.h"

namespace vantrel {
namespace {

using testing::ContainerFile;
using testing::WholeContainerFiles;

// "whole", "read error", "invalid" or another error's message.
std::string Checked(PictureKind kind, const std::string& bytes, std::size_t size) {
  const std::vector<std::uint8_t> own(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
  try {
    CheckContainer(kind, own.data(), own.size());
    return "whole";
  } catch (const EReadError&) {
    return "read error";
  } catch (const EInvalidGraphic&) {
    return "invalid";
  } catch (const std::exception& error) {
    return error.what();
  }
}

TEST(CheckContainer, AWholeFileOfEachKindPassesAndEveryCutGivesTheReadError) {
  for (const ContainerFile& file : WholeContainerFiles()) {
    SCOPED_TRACE(file.extension);
    EXPECT_EQ(Checked(file.kind, file.bytes, file.bytes.size()), "whole");
    for (std::size_t size = 0; size < file.bytes.size(); ++size) {
      EXPECT_EQ(Checked(file.kind, file.bytes, size), "read error") << "cut to " << size;
    }
  }
}

// A cut file says how many bytes it has and, where its container tells, at
// least how many it needs: never more than the whole file has.
TEST(CheckContainer, ACutFileSaysWhatItHasAndAtLeastWhatItNeeds) {
  for (const ContainerFile& file : WholeContainerFiles()) {
    SCOPED_TRACE(file.extension);
    bool told = false;
    for (std::size_t size = 0; size < file.bytes.size(); ++size) {
      const std::vector<std::uint8_t> own(file.bytes.begin(),
                                          file.bytes.begin() + std::ptrdiff_t(size));
      const std::optional<EReadError> error =
          testing::Thrown<EReadError>([&] { CheckContainer(file.kind, own.data(), own.size()); });
      ASSERT_TRUE(error.has_value()) << "cut to " << size;
      const ErrorReason& reason = error->Reason();
      EXPECT_EQ(reason.cause, Cause::kCutShort);
      EXPECT_EQ(reason.bytesRead, size);
      if (reason.bytesNeeded != 0) {
        told = true;
        EXPECT_GT(reason.bytesNeeded, size) << "cut to " << size;
        EXPECT_LE(reason.bytesNeeded, file.bytes.size()) << "cut to " << size;
      }
    }
    // A PDF's end marker says nothing of its length.
    EXPECT_EQ(told, file.kind != PictureKind::Pdf);
  }
}

TEST(CheckContainer, BmpIsLeftToItsDecoder) {
  EXPECT_EQ(Checked(PictureKind::Bmp, "BM", 2), "whole");
  EXPECT_EQ(Checked(PictureKind::Bmp, "", 0), "whole");
}

// Bytes after the container's end are no damage: decoders stop at its end.
TEST(CheckContainer, BytesAfterTheEndAreAllowed) {
  for (const ContainerFile& file : WholeContainerFiles()) {
    const std::string longer = file.bytes + std::string(16, '\x5A');
    EXPECT_EQ(Checked(file.kind, longer, longer.size()), "whole") << file.extension;
  }
}

const ContainerFile& FileOf(const std::vector<ContainerFile>& files, PictureKind kind) {
  for (const ContainerFile& file : files) {
    if (file.kind == kind) {
      return file;
    }
  }
  throw std::logic_error("no whole file of that kind");
}

TEST(CheckContainer, AContainerThatBreaksItsRulesIsInvalid) {
  using namespace std::string_literals;
  const std::vector<ContainerFile> files = WholeContainerFiles();
  std::string png = FileOf(files, PictureKind::Png).bytes;
  StoreLe32(png, 8, 0x80u);  // the first chunk's length, 0x80000000 read big-endian
  std::string jpeg = FileOf(files, PictureKind::Jpeg).bytes;
  jpeg.replace(4, 2, "\x00\x01"s);  // a segment shorter than its own length field
  std::string gif = FileOf(files, PictureKind::Gif).bytes;
  gif[19] = '\x99';  // a block that is no extension, image or trailer
  std::string tiff = FileOf(files, PictureKind::Tiff).bytes;
  tiff[8 + 2 + 3 * 12 + 2] = 5;  // the strip offsets as RATIONAL values
  EXPECT_EQ(Checked(PictureKind::Png, png, png.size()), "invalid");
  EXPECT_EQ(Checked(PictureKind::Jpeg, jpeg, jpeg.size()), "invalid");
  EXPECT_EQ(Checked(PictureKind::Gif, gif, gif.size()), "invalid");
  EXPECT_EQ(Checked(PictureKind::Tiff, tiff, tiff.size()), "invalid");
}

}  // namespace
}  // namespace vantrel
