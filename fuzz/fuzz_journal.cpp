// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of image.csv: any bytes read by ReadJournal, which never fails.
// The first input byte chooses whether the checksums are made right first
// (odd) or left as they come (even): without it nearly every mutation would
// end at a checksum, and the records' contents would never be read. What is
// read must lose nothing: the whole part alone reads to the same steps, and
// the steps written again read back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "model/journal.h"
#include "model/journal_payload.h"
#include "platform/core/byte_fields.h"
#include "platform/core/crc32.h"

namespace vantrel::fuzz {

namespace {

constexpr char kTable[] = "image.csv";
// Where the header holds its version.
constexpr std::size_t kVersionAt = 8;

VANTREL_NO_COVERAGE std::uint64_t Le64At(const std::string& bytes, std::size_t at) {
  return Le64(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
}

VANTREL_NO_COVERAGE void PutLe32At(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + std::size_t(i)] = char(value >> (8 * i) & 0xFF);
  }
}

// The header's checksum and every record's, as journal.h lays them out,
// made to hold for the bytes as they are.
VANTREL_NO_COVERAGE void MakeChecksumsHold(std::string& bytes) {
  // "VANTRELJ", version, name length, name, CRC of length and name.
  if (bytes.size() < 16) {
    return;
  }
  const std::uint32_t nameLength = Le32(reinterpret_cast<const std::uint8_t*>(bytes.data() + 12));
  if (nameLength > bytes.size() - 16 || bytes.size() - 16 - nameLength < 4) {
    return;
  }
  std::size_t at = 16 + nameLength;
  PutLe32At(bytes, at, Crc32(std::string_view(bytes).substr(12, 4 + nameLength)));
  at += 4;
  // Records: length, CRC of the payload, the payload.
  while (bytes.size() - at >= 12) {
    const std::uint64_t length = Le64At(bytes, at);
    if (length > bytes.size() - at - 12) {
      return;
    }
    PutLe32At(bytes, at + 8, Crc32(std::string_view(bytes).substr(at + 12, std::size_t(length))));
    at += 12 + std::size_t(length);
  }
}

}  // namespace

int FuzzJournal(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::string bytes(AsText(data + 1, size - 1));
  if (data[0] % 2 == 1) {
    MakeChecksumsHold(bytes);
  }
  const JournalContents read = ReadJournal(bytes, kTable);
  Check(read.wholeLength <= bytes.size(), "the whole part is longer than the journal");
  Check(read.headerValid || (read.steps.empty() && read.wholeLength == 0),
        "steps or a whole part without a whole header");
  Check(read.damaged == (read.headerValid ? read.wholeLength < bytes.size() : !bytes.empty()),
        "damaged does not say whether bytes follow the whole part");
  if (!read.headerValid) {
    return 0;
  }
  // What follows the last whole record takes nothing from before it.
  const JournalContents whole =
      ReadJournal(std::string_view(bytes).substr(0, read.wholeLength), kTable);
  Check(whole.headerValid && !whole.damaged && whole.wholeLength == read.wholeLength,
        "the whole part alone is not read whole");
  Check(whole.steps == read.steps, "the whole part alone gives other steps");
  // Written again as the writer writes them (version 2, or 3 once a step
  // holds a point, whatever the header said), the steps read back the same.
  std::string again = EncodeJournalHeader(kTable);
  for (const TableStep& step : read.steps) {
    if (journal::HasPoints(step)) {
      PutLe32At(again, kVersionAt, journal::kVersionPoints);
    }
    again += EncodeJournalRecord(step);
  }
  const JournalContents reread = ReadJournal(again, kTable);
  Check(reread.headerValid && !reread.damaged && reread.wholeLength == again.size(),
        "the steps written again are not read whole");
  Check(reread.steps == read.steps, "the steps written again read back otherwise");
  return 0;
}

}  // namespace vantrel::fuzz

#ifndef VANTREL_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vantrel::fuzz::FuzzJournal(data, size);
}
#endif
