// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the starting corpus of every fuzz target: make_seeds FOLDER creates
// FOLDER/NAME/ for each target and fills it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/seeds.h"

// Builds all the seed sets in memory, then writes them set by set, one file per seed. Wrong
// arguments end it with 2, a stream that reports failure with 1, which leaves the files written so
// far. An existing file of the same name is replaced; files under other names stay.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  using vantrel::fuzz::Seed;
  const struct {
    const char* target;
    std::vector<Seed> seeds;
  } sets[] = {
      {"fuzz_number_text", vantrel::fuzz::NumberTextSeeds()},
      {"fuzz_table_file", vantrel::fuzz::TableFileSeeds()},
      {"fuzz_bmp_decoder", vantrel::fuzz::BmpDecoderSeeds()},
      {"fuzz_picture_containers", vantrel::fuzz::PictureContainerSeeds()},
      {"fuzz_journal", vantrel::fuzz::JournalSeeds()},
      {"fuzz_axes_file", vantrel::fuzz::AxesFileSeeds()},
  };
  for (const auto& set : sets) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / set.target;
    std::filesystem::create_directories(folder);
    for (const Seed& seed : set.seeds) {
      std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
      out.write(seed.bytes.data(), std::streamsize(seed.bytes.size()));
      // Writing to a stream that failed to open keeps it failed, so one check covers both steps.
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
        return 1;
      }
    }
    std::printf("%s: %zu seeds\n", set.target, set.seeds.size());
  }
  return 0;
}
