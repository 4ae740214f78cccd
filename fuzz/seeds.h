// SPDX-License-Identifier: GPL-3.0-or-later
// Starting inputs for the fuzz targets, made here rather than kept as binary
// files: number texts from the edge cases of the rules, table files with every
// kind of line break, pictures of every layout the decoder reads, journals and
// axes files.
#pragma once

#include <string>
#include <vector>

namespace vantrel::fuzz {

struct Seed {
  std::string name;
  std::string bytes;
};

std::vector<Seed> NumberTextSeeds();

// The first byte of each is the number of fields (0 to 63), as the fuzz
// target reads it.
std::vector<Seed> TableFileSeeds();

// Names of damaged pictures start with "bad-"; every other one is a picture
// that must load.
std::vector<Seed> BmpDecoderSeeds();

// One whole container of each kind that is not BMP, the smallest its check
// takes, named with the kind's usual extension.
std::vector<Seed> PictureContainerSeeds();

// Journals of image.csv, whole, cut, of version 1 and of another table, each
// after the byte that tells the target whether to make the checksums hold.
std::vector<Seed> JournalSeeds();

// Axes files with aligned and plane fits, line breaks and spaces of every
// kind, and the two faults a file can have.
std::vector<Seed> AxesFileSeeds();

}  // namespace vantrel::fuzz
