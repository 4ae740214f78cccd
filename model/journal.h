// SPDX-License-Identifier: GPL-3.0-or-later
// The journal: the table's changes since the last save, one record per user
// action, kept beside the table file (image.csv has .image.csv.journal) so a
// session that ends without saving (a crash, a kill, a close after a failed
// save) can be brought back at the next start. Where the table's folder
// refuses a new file (a read-only folder), the journal goes to the user's
// state folder instead.
//
// Format, integers little-endian:
//   header: "VANTRELJ", u32 version (2, or 3 once a record holds a point; 1 is
//           read too), u32 name length, the
//           table file's name (without folder), u32 CRC-32 of the name length
//           and name
//   record: u64 payload length, u32 CRC-32 of the payload, the payload
//   payload: u64 change count, then per change u8 kind:
//           0 cell: i32 col, i32 row, u64 length, text before, u64 length, text after
//           1 extent: i32 ColCount, i32 RowCount before, i32 ColCount, i32 RowCount after
//           2 rows (version 2): i32 first row, the rows before, the rows after,
//             each as i32 field count, u64 row count, then per row u8 form:
//               0: u32 cell count, u64 length, the cells joined by commas
//                  (as the table file holds them; no cell holds a comma)
//               1: u32 cell count, then per cell u64 length and its text
//             An empty row is form 0 with no cells: rows that were empty
//             before a fill cost 13 bytes each, whatever their width.
//           3 point added, 4 point removed (version 3): i32 set, i32 x,
//             i32 height, in hundredths of a pixel
// A journal without points is of version 2, byte for byte as before points
// were kept; the first record with a point makes it version 3.
// Texts are kept byte for byte. A record that is cut off or whose checksum or
// contents do not hold ends the journal: what comes before it is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/journal_names.h"
#include "platform/core/edit_history.h"

namespace vantrel {

// The command name of the steps brought back from a journal, which the Edit
// menu names as it names the steps of a control (StepName, ui/texts).
constexpr const char* kRestoredStep = "journal";

std::string EncodeJournalHeader(const std::string& tableFileName);
std::string EncodeJournalRecord(std::span<const TableChange> step);
// The version 1 header, which this program still reads (tests).
std::string EncodeJournalHeaderV1(const std::string& tableFileName);

struct JournalContents {
  bool headerValid = false;      // the header is whole and names the table
  std::vector<TableStep> steps;  // every whole record, in order
  std::size_t wholeLength = 0;   // bytes up to the end of the last whole record
  bool damaged = false;          // bytes follow that are no whole record
};

// Never fails: a journal that is not one, or of another table, gives no steps.
JournalContents ReadJournal(std::string_view bytes, const std::string& tableFileName);

// Appends records to the journal of a table file, each flushed to disk
// (fdatasync) before Append returns: beside the table, or in the state folder
// when the table's folder refuses the file. Raises EFCreateError (naming the
// journal beside the table) when neither place takes it.
class JournalWriter {
 public:
  JournalWriter() = default;
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // Continues the existing journal `journalFileName` of the table after its
  // first `wholeLength` bytes (what ReadJournal found whole); anything after
  // them is cut off at the next Append.
  void Continue(const std::string& tableFileName, const std::string& journalFileName,
                std::size_t wholeLength);
  // Appends one record to the journal of `tableFileName`, starting a new
  // journal (header first) when none was started or continued for it.
  void Append(const std::string& tableFileName, std::span<const TableChange> step);
  // The table was saved: its journal goes, from both places.
  void Remove(const std::string& tableFileName);

 private:
  void Close();
  // Opens the journal to start or resume; false when the place refuses it.
  bool Open(const std::string& path);

  int fd_ = -1;
  std::string tableFileName_;  // the table fd_ or continued_ belongs to
  std::string path_;           // where its journal is
  std::size_t length_ = 0;     // bytes of fd_'s journal that are whole
  bool known_ = false;         // tableFileName_'s journal has length_ whole bytes
  bool resumed_ = false;       // an existing journal, maybe of version 1, is continued
  std::uint32_t version_ = 2;  // the version fd_'s header says
};

}  // namespace vantrel
