// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the benchmarks make for themselves in a scratch folder: pictures in
// the layouts users trace (24-bit, 8-bit with a palette, 32-bit), tables of
// traced lines over them, and table files of a given size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

class GridCells;

namespace bench {

// A folder under TMPDIR (or /tmp), removed with everything in it when the
// object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An uncompressed bottom-up BMP of 8 (256-colour palette), 24 or 32 bits per
// pixel with a busy pattern, so that no row or pixel is alike.
std::string MakePictureFile(int bits, int width, int height);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The table a traced picture has after loading: header row labelled 0, 10, ...
// as the load sequence labels it, line numbers in column 0, and `lines` lines
// whose heights wander across every column of the picture.
void FillTracedTable(GridCells& cells, int width, int height, int lines);

// A table file of `rows` lines of `cols` cells each (header row of x values,
// line numbers in column 0, heights of up to four digits elsewhere), every
// cell followed by a comma and every line by CR LF.
std::string MakeTableText(int rows, int cols);

// The process' peak resident size so far (VmHWM), in bytes.
std::uint64_t PeakResidentBytes();

}  // namespace bench
}  // namespace vantrel
