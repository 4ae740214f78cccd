// SPDX-License-Identifier: GPL-3.0-or-later
// Files the decoder refuses: each hostile header or cut raises its error
// before the picture's buffer is allocated, and a pixel cap on memory loads
// refuses as the real limit does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"
#include "support/allocation_probe.h"
#include "support/bitmap_checks.h"
#include "support/bmp_writer.h"
#include "support/child_process.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// The BMP writer and the picture checks.
using namespace testing;
namespace field = testing::bmp_field;

// ---------------------------------------------------------------------------
// Errors

struct ErrorCase {
  // Doubles as the gtest parameter name, so it must be unique within the list and hold nothing but
  // letters, digits and underscores.
  std::string name;
  // The file's whole contents. It may contain zero bytes, so it is passed on with its size, never
  // as a C string.
  std::string file;
  // The word LoadOutcome must return: "invalid" when what the file says is refused, "read error"
  // when the file ends before the bytes it needs.
  std::string outcome;
};

// gtest prints a failing parameter through this operator. The name alone is written, which keeps
// the binary file contents out of the test log.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  return out << c.name;
}

std::vector<ErrorCase> ErrorCases() {
  // Four pixels of three bytes make a 12-byte row with no padding, so this file is 54 + 3 * 12 =
  // 90 bytes. The patched cases start from it and change one or two header fields, so the refusal
  // can be traced to those fields.
  const std::string good = MakeBmp24(4, 3, Scene);
  // A 16-bit picture with the well-formed masks 5-6-5. The mask cases replace the masks, and one
  // of them the bit count, while the rest of the header stays acceptable.
  BmpLayout bitFields;
  bitFields.bits = 16;
  bitFields.width = 2;
  bitFields.height = 2;
  bitFields.compression = testing::kBiBitFields;
  bitFields.masks = {0xF800, 0x07E0, 0x001F};
  const auto zero = [](int, int) { return 0u; };
  const auto masks = [&](std::array<std::uint32_t, 3> m, std::uint16_t bits = 16) {
    BmpLayout layout = bitFields;
    layout.masks = m;
    layout.bits = bits;
    return MakeBmp(layout, zero);
  };
  const BmpLayout rle = Rle8Layout(4, 2, {0xFF0000});
  // Takes the run-length codes as they are, so a case can stop in the middle of one: {0, 2, 1} is
  // a delta with its step to the right but not its step up, and {0, 4, 0, 0} promises four indices
  // and holds two. The codes {0, 1} are just the end of the picture, so the cases that use them
  // are refused for their header fields and not for their data.
  const auto rleFile = [&](std::string codes, std::int32_t height = 2, std::uint16_t bits = 8,
                           std::uint32_t compression = testing::kBiRle8) {
    BmpLayout layout = rle;
    layout.pixelData = std::move(codes);
    layout.height = height;
    layout.bits = bits;
    layout.compression = compression;
    return testing::BuildBmp(layout);
  };

  // The size cases sit on both sides of the limit: 16384 * 16384 = 268435456 pixels must pass the
  // size check and fail later for want of data, while one more column or row must be refused
  // outright. The two shortest files are read errors because the signature alone takes two bytes;
  // "hello" has those two bytes, and they are wrong. HeightMinInt has no positive counterpart in
  // 32 bits, so a decoder that merely negates a top-down height would overflow on it.
  std::vector<ErrorCase> cases = {
      {"NotBM", Patched16(good, field::kSignature, 0x4142), "invalid"},
      {"ShortTextFile", "hello", "invalid"},
      {"EmptyFile", "", "read error"},
      {"OneByte", "B", "read error"},
      {"HeaderSize0", Patched32(good, field::kHeaderSize, 0), "invalid"},
      // 16 to 64 in steps of 4 are OS/2 2.x headers; these sizes are none.
      {"HeaderSize14", Patched32(good, field::kHeaderSize, 14), "invalid"},
      {"HeaderSize18", Patched32(good, field::kHeaderSize, 18), "invalid"},
      {"HeaderSize68", Patched32(good, field::kHeaderSize, 68), "invalid"},
      // OS/2's compression 3 (Huffman) and 4 (24-bit run-length) are not read.
      {"Os2V2Huffman", Patched32(Patched32(good, field::kHeaderSize, 64), field::kCompression, 3),
       "invalid"},
      {"Os2V2Rle24", Patched32(Patched32(good, field::kHeaderSize, 64), field::kCompression, 4),
       "invalid"},
      {"HeaderSizeHuge", Patched32(good, field::kHeaderSize, 0xFFFFFFF0), "invalid"},
      {"WidthZero", Patched32(good, field::kWidth, 0), "invalid"},
      {"WidthNegative", Patched32(good, field::kWidth, 0xFFFFFFFF), "invalid"},
      {"HeightZero", Patched32(good, field::kHeight, 0), "invalid"},
      {"HeightMinInt", Patched32(good, field::kHeight, 0x80000000), "invalid"},
      {"Bits0", Patched16(good, field::kBitCount, 0), "invalid"},
      {"Bits2", Patched16(good, field::kBitCount, 2), "invalid"},
      {"Bits64", Patched16(good, field::kBitCount, 64), "invalid"},
      {"Bits12", Patched16(good, field::kBitCount, 12), "invalid"},
      {"CompressionJpeg", Patched32(good, field::kCompression, 4), "invalid"},
      {"CompressionPng", Patched32(good, field::kCompression, 5), "invalid"},
      {"CompressionAlphaBitFields", Patched32(good, field::kCompression, 6), "invalid"},
      {"CompressionHuge", Patched32(good, field::kCompression, 0x7FFFFFFF), "invalid"},
      {"BitFieldsWith24Bits", Patched32(good, field::kCompression, 3), "invalid"},
      {"Rle8With4Bits", rleFile(Bytes({0, 1}), 2, 4), "invalid"},
      {"Rle4With8Bits", rleFile(Bytes({0, 1}), 2, 8, testing::kBiRle4), "invalid"},
      {"Rle8With24Bits", rleFile(Bytes({0, 1}), 2, 24), "invalid"},
      {"RleTopDown", rleFile(Bytes({0, 1}), -2), "invalid"},
      {"MasksOverlap", masks({0xF800, 0x0FE0, 0x001F}), "invalid"},
      {"MaskWithAGap", masks({0xF800, 0x07E0, 0x0015}), "invalid"},
      {"MasksAllZero", masks({0, 0, 0}), "invalid"},
      {"MaskBeyond16Bits", masks({0x1F0000, 0x07E0, 0x001F}), "invalid"},
      {"BitFieldsWith8Bits", masks({0xE0, 0x1C, 0x03}, 8), "invalid"},
      {"CoreWidthZero",
       Patched16(MakeBmp(
                     [] {
                       // A 12-byte header keeps its width in 16 bits, hence Patched16 here where
                       // the longer headers take Patched32. The field starts at the same offset in
                       // both.
                       BmpLayout s;
                       s.headerSize = 12;
                       return s;
                     }(),
                     Scene),
                 field::kWidth, 0),
       "invalid"},
      {"OverPixelLimit", Patched32(Patched32(good, field::kWidth, 16385), field::kHeight, 16384),
       "invalid"},
      {"OverPixelLimitTopDown",
       Patched32(Patched32(good, field::kWidth, 16384), field::kHeight, std::uint32_t(-16385)),
       "invalid"},
      // At the limit the header is fine; the missing data makes it a file cut short.
      {"AtPixelLimitWithoutData",
       Patched32(Patched32(good, field::kWidth, 16384), field::kHeight, 16384), "read error"},
      {"DataOffsetBeyondFile", Patched32(good, field::kDataOffset, 100000), "read error"},
      {"PixelDataOneByteShort", good.substr(0, good.size() - 1), "read error"},
      {"RleEndsMidPicture", rleFile(Bytes({4, 0, 0, 0})), "read error"},
      {"RleEndsMidAbsoluteRun", rleFile(Bytes({0, 4, 0, 0})), "read error"},
      {"RleEndsMidDelta", rleFile(Bytes({0, 2, 1})), "read error"},
      {"RleEmpty", rleFile(""), "read error"},
  };
  // A 100-byte file that claims 100000 by 100000 pixels.
  std::string claim = Patched32(Patched32(good, field::kWidth, 100000), field::kHeight, 100000);
  // The good file has 90 bytes, so this adds ten zero bytes. The claimed 10000000000 pixels do not
  // fit in 32 bits, so the size check needs a wider product.
  claim.resize(100);
  cases.push_back({"HundredByteFileClaimingTenGigapixels", claim, "invalid"});
  return cases;
}

class BitmapErrors : public ::testing::TestWithParam<ErrorCase> {
 protected:
  // The support class, not gtest's function of the same name: inside vantrel, testing:: finds
  // vantrel::testing first. gtest builds a new fixture for each parameter, so the cases do not
  // share a folder.
  testing::TempDir dir_;
};

// Loads the same bytes twice, from a file and from memory. The file load is checked for its error,
// its largest allocation and the size left behind; the memory load just has to throw.
TEST_P(BitmapErrors, RaisesTheErrorAndAllocatesNoPicture) {
  const ErrorCase& c = GetParam();
  const auto path = (dir_ / "picture.bmp").string();
  testing::WriteBmp(path, c.file);
  TBitmap bitmap;
  // A known size to find again after the failed load.
  bitmap.SetSize(2, 2);
  // Must come after WriteBmp and SetSize and right before the load, or their allocations would
  // count against the decoder.
  testing::ResetLargestAllocation();
  EXPECT_EQ(LoadOutcome(bitmap, path), c.outcome);
  // The chunk buffer is the only sizeable allocation a refused file may cost.
  EXPECT_LE(testing::LargestAllocation(), BmpDecoder::kChunkBytes);
  // The refused header must not have resized the bitmap, even where its width and height were read
  // before the fault was found.
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 2);

  TBitmap fromMemory;
  EXPECT_ANY_THROW(BmpDecoder::LoadMemory(fromMemory, c.file.data(), c.file.size()));
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, BitmapErrors, ::testing::ValuesIn(ErrorCases()),
                         [](const auto& info) { return info.param.name; });

// Every cut inside headers, masks, palette and pixel data is a file cut short.
TEST(BitmapErrors, FileCutAtEveryByteIsCutShort) {
  testing::TempDir dir;
  const auto path = (dir / "cut.bmp").string();
  struct Variant {
    std::string name;
    std::string file;
  };
  std::vector<Variant> variants;
  {
    BmpLayout layout;
    layout.bits = 8;
    layout.width = 4;
    layout.height = 2;
    layout.palette = {0x112233, 0x445566, 0x778899};
    variants.push_back(
        {"Palette8", MakeBmp(layout, [](int x, int) { return std::uint32_t(x % 3); })});
    // The layout is reused, height 2 included. With a 12-byte header the palette entries take
    // three bytes instead of four, so the cuts fall at other places inside an entry.
    layout.headerSize = 12;
    layout.bits = 4;
    layout.width = 8;
    layout.palette = Palette16();
    variants.push_back({"Core4", MakeBmp(layout, [](int x, int) { return std::uint32_t(x); })});
  }
  {
    BmpLayout layout;
    layout.bits = 16;
    layout.width = 2;
    layout.height = 2;
    layout.compression = testing::kBiBitFields;
    layout.masks = {0xF800, 0x07E0, 0x001F};
    variants.push_back({"MasksAfterInfo", MakeBmp(layout, Scene)});
    // A 124-byte header holds the masks within itself, whereas the variant before has them behind
    // the header. The two variants thus cut the masks in both positions.
    layout.headerSize = 124;
    layout.bits = 32;
    layout.masks = {0xFF0000, 0xFF00, 0xFF};
    variants.push_back({"V5", MakeBmp(layout, Scene)});
  }
  variants.push_back({"Rgb24", MakeBmp24(4, 2, Scene)});
  for (const Variant& v : variants) {
    // Runs from the empty file to one byte short of the whole, so the uncut file is left for the
    // check after the loop.
    for (std::size_t length = 0; length < v.file.size(); ++length) {
      SCOPED_TRACE(v.name + " cut to " + std::to_string(length) + " bytes");
      testing::WriteBmp(path, v.file.substr(0, length));
      TBitmap bitmap;
      EXPECT_EQ(LoadOutcome(bitmap, path), "read error");
      // What the file has, and at least what it needs, which the whole file has.
      const std::optional<EReadError> error =
          testing::Thrown<EReadError>([&] { bitmap.LoadFromFile(path); });
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->Reason().cause, Cause::kCutShort);
      EXPECT_EQ(error->Reason().bytesRead, length);
      // The decoder may report the need of the part it was reading or of the whole file, so a
      // range is checked. Rgb24 has 54 + 2 * 12 = 78 bytes: cut to 60, it may name anything from
      // 61 to 78.
      EXPECT_GT(error->Reason().bytesNeeded, length);
      EXPECT_LE(error->Reason().bytesNeeded, v.file.size());
    }
    // The counterpart to the cuts: a variant whose header asked for more data than the file holds
    // would be cut short at every length and pass the loop without proving anything.
    testing::WriteBmp(path, v.file);
    TBitmap bitmap;
    EXPECT_EQ(LoadOutcome(bitmap, path), "loaded") << v.name;
  }
}

// The reason says what the decoder found, and names the file as a picture.
TEST(BitmapErrors, TheReasonSaysWhatTheDecoderFound) {
  const std::string good = MakeBmp24(4, 3, Scene);  // 54 bytes of headers, 3 rows of 12
  struct ReasonCase {
    const char* name;
    std::string file;
    ErrorReason reason;
  };
  // Expected reason for a file that is no picture. The head is at most the file's first 24 bytes,
  // and whole tells whether that was the entire file.
  const auto head = [](std::string bytes, bool text, bool whole) {
    ErrorReason reason;
    reason.cause = Cause::kNotAPicture;
    reason.head = std::move(bytes);
    reason.headIsText = text;
    reason.headIsWhole = whole;
    return reason;
  };
  // The literal is split because \x7F followed by E would be read as one longer hex escape. The
  // length 7 takes in the literal's own terminating zero after six characters. In all that gives 1
  // + 7 + 40 = 48 bytes, more than the head can hold.
  const std::string binary = "\x7F" + std::string("ELF\x02\x01\x01", 7) + std::string(40, '\0');
  // In the cut character case, 23 letters and a three-byte character make 26 bytes, so the 24-byte
  // head ends after the character's first byte. The two cut-short files differ in what they need:
  // 89 bytes of 90 in one, all 90 bytes but data said to start at 100000 in the other.
  const ReasonCase cases[] = {
      {"ShortText", "hello\r\n", head("hello\r\n", true, true)},
      {"LongText", std::string(30, 'a'), head(std::string(24, 'a'), true, false)},
      {"Binary", binary, head(binary.substr(0, 24), false, false)},
      // A UTF-8 character cut off by the head is still text; a bad byte is not.
      {"TextCutInACharacter", std::string(23, 'a') + "\xE3\x81\x82",
       head(std::string(23, 'a') + "\xE3", true, false)},
      {"StrayByte", "ab\xFF", head("ab\xFF", false, true)},
      {"Empty", "", CutShort(0, 2)},
      {"PixelDataOneByteShort", good.substr(0, good.size() - 1),
       CutShort(good.size() - 1, good.size())},
      {"DataOffsetBeyondFile", Patched32(good, field::kDataOffset, 100000),
       CutShort(good.size(), 100000)},
      {"OverPixelLimit", Patched32(Patched32(good, field::kWidth, 16385), field::kHeight, 16384),
       TooLarge(16385, 16384, TBitmap::kMaxPixels)},
      {"Bits12", Patched16(good, field::kBitCount, 12), Damaged(PictureKind::Bmp)},
  };
  testing::TempDir dir;
  const auto path = (dir / "picture.bmp").string();
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBmp(path, c.file);
    TBitmap bitmap;
    // Holds a copy of the reason, because the exception is gone once its handler ends. It stays
    // empty if the load succeeds.
    std::optional<ErrorReason> reason;
    try {
      bitmap.LoadFromFile(path);
    } catch (const Exception& e) {
      reason = e.Reason();
    }
    // Must be an ASSERT: the lines below dereference the optional.
    ASSERT_TRUE(reason.has_value());
    EXPECT_EQ(reason->cause, c.reason.cause);
    // File and role are compared with fixed values, as they are the same for all the cases and the
    // expected reasons do not carry them.
    EXPECT_EQ(reason->file, path);
    EXPECT_EQ(reason->role, FileRole::kPicture);
    EXPECT_EQ(reason->head, c.reason.head);
    EXPECT_EQ(reason->headIsText, c.reason.headIsText);
    EXPECT_EQ(reason->headIsWhole, c.reason.headIsWhole);
    // Every field is compared in every case, also those that do not belong to the cause. The head
    // cases set four fields, so there the byte counts and sizes must still have their defaults.
    EXPECT_EQ(reason->bytesRead, c.reason.bytesRead);
    EXPECT_EQ(reason->bytesNeeded, c.reason.bytesNeeded);
    EXPECT_EQ(reason->width, c.reason.width);
    EXPECT_EQ(reason->height, c.reason.height);
    EXPECT_EQ(reason->maxPixels, c.reason.maxPixels);
    EXPECT_EQ(reason->kind, c.reason.kind);
  }
}

TEST(BitmapErrors, FilesThatCannotBeOpenedNameTheFile) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "folder.bmp");
  // Opening a fifo for reading normally blocks until a writer appears, and none does here. A
  // decoder that opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  // The first name is never created; the other two exist but are not regular files.
  const std::pair<std::string, Cause> files[] = {
      {"missing.bmp", Cause::kMissing},
      {"folder.bmp", Cause::kFolder},
      {"fifo.bmp", Cause::kNotRegular},
  };
  for (const auto& [name, cause] : files) {
    const std::string path = (dir / name).string();
    TBitmap bitmap;
    try {
      bitmap.LoadFromFile(path);
      // Records the failure without leaving the loop, so the remaining names are still tried. An
      // exception of another type is not caught here and fails the test by itself.
      ADD_FAILURE() << name << " loaded";
    } catch (const EFOpenError& e) {
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
      EXPECT_EQ(e.Reason().cause, cause) << name;
      EXPECT_EQ(e.Reason().file, path);
    }
  }
}

TEST(BitmapErrors, UnreadableFileIsAnOpenError) {
  testing::TempDir dir;
  const auto path = (dir / "locked.bmp").string();
  testing::WriteBmp(path, MakeBmp24(2, 2, Scene));
  // Comes after the write, which needs the file's normal mode.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  // The folder may be entered by anyone: only the file's mode stops the reader.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  // Root reads any file: the load runs as the ordinary user nobody.
  const testing::ChildOutcome outcome =
      testing::RunInChild(testing::ChildUser::kNobody, [&]() -> std::string {
        // If this process may read the file in spite of its mode, the permission error cannot
        // occur, so the test is skipped rather than failed.
        if (::access(path.c_str(), R_OK) == 0) {
          throw testing::SkipChild{"this user reads the file anyway"};
        }
        TBitmap bitmap;
        const std::string outcome = LoadOutcome(bitmap, path);
        if (outcome != "open error") {
          return "the load ended as: " + outcome;
        }
        // Loads again to look inside the exception: the cause must be the system's, with EACCES as
        // its error number.
        const std::optional<EFOpenError> error =
            testing::Thrown<EFOpenError>([&] { bitmap.LoadFromFile(path); });
        // The optional is tested first, so a load that raised nothing is reported as a problem and
        // not dereferenced.
        return error && error->Reason().cause == Cause::kSystem &&
                       error->Reason().systemError == EACCES
                   ? ""
                   : "not the system's permission error";
      });
  // The skip is repeated here because GTEST_SKIP has to return from the test body itself.
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
}

// A lower pixel cap on a memory load refuses a picture one pixel over it as
// the real limit does: the invalid-picture error before the picture's buffer
// is allocated, the old picture kept. A picture at the cap loads as it would
// without one. A cap above the real limit does not raise it.
TEST(BitmapPixelCap, RefusesOnePixelOverTheCapAndLoadsOneAtIt) {
  constexpr std::int64_t kCap = 1000;
  struct Size {
    int width, height;  // a negative height is top-down
  };
  const auto uncompressed = [](Size s) {
    BmpLayout layout;
    layout.width = s.width;
    layout.height = s.height;
    return MakeBmp(layout, [](int x, int y) { return Scene(x, y); });
  };
  const auto runLength = [](Size s) {
    BmpLayout layout;
    layout.bits = 8;
    layout.compression = testing::kBiRle8;
    layout.width = s.width;
    layout.height = s.height;
    layout.palette = {0x00FF00, 0x0000FF};
    // The run of 200 is longer than any row that fits under the cap here and is clipped at the
    // row's end. In 40x25 it fills the 40 pixels of the bottom row, and the next row gets three
    // pixels of the first colour.
    layout.pixelData = Bytes({200, 1, 0, 0, 3, 0, 0, 1});  // two rows set, the rest black
    return testing::BuildBmp(layout);
  };
  struct Case {
    const char* name;
    std::string file;
    bool fits;
  };
  // The cap counts pixels, not sides: 40 * 25 and 1000 * 1 are both 1000, while 77 * 13 and 7 *
  // 143 are both 1001. The height of -13 matters, since a signed product of -1001 would slip under
  // the cap.
  const std::vector<Case> cases = {
      {"40x25", uncompressed({40, 25}), true},    {"1000x1TopDown", uncompressed({1000, -1}), true},
      {"1001x1", uncompressed({1001, 1}), false}, {"77x13TopDown", uncompressed({77, -13}), false},
      {"Rle40x25", runLength({40, 25}), true},    {"Rle7x143", runLength({7, 143}), false},
      {"Rle1001x1", runLength({1001, 1}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shows that the file itself is valid, so a refusal below can come from the cap alone, and
    // gives the pixels to compare with. It is loaded before the allocation record is reset, so its
    // buffer does not count.
    TBitmap uncapped;
    BmpDecoder::LoadMemory(uncapped, c.file.data(), c.file.size());
    TBitmap capped;
    // Six pixels of a size that no case has, so a kept picture cannot be mistaken for a loaded
    // one.
    capped.SetSize(2, 3);
    testing::ResetLargestAllocation();
    if (c.fits) {
      BmpDecoder::LoadMemory(capped, c.file.data(), c.file.size(), {}, kCap);
      EXPECT_EQ(capped.Width(), uncapped.Width());
      EXPECT_EQ(capped.Height(), uncapped.Height());
      EXPECT_EQ(PixelsOf(capped), PixelsOf(uncapped));
    } else {
      EXPECT_THROW(BmpDecoder::LoadMemory(capped, c.file.data(), c.file.size(), {}, kCap),
                   EInvalidGraphic);
      EXPECT_LE(testing::LargestAllocation(), BmpDecoder::kChunkBytes);
      EXPECT_EQ(capped.Width(), 2);
      EXPECT_EQ(capped.Height(), 3);
      // A bitmap fresh from SetSize is opaque white, so 2 * 3 untouched pixels are six times
      // 0xFFFFFFFF.
      EXPECT_EQ(PixelsOf(capped), std::vector<std::uint32_t>(6, 0xFFFFFFFF));
    }
  }

  // 16385 * 16384 is 16384 pixels more than the largest size accepted, but far below the cap
  // passed here, so the real limit has to refuse it.
  std::string overLimit = MakeBmp24(4, 3, Scene);
  overLimit = Patched32(Patched32(overLimit, field::kWidth, 16385), field::kHeight, 16384);
  TBitmap bitmap;
  // The error class matters: the file also lacks most of its pixel data, and a decoder that let
  // the cap raise the limit would go on to report a file cut short.
  EXPECT_THROW(BmpDecoder::LoadMemory(bitmap, overLimit.data(), overLimit.size(), {},
                                      TBitmap::kMaxPixels * 4),
               EInvalidGraphic);
}
}  // namespace
}  // namespace vantrel
