// Starting inputs for the fuzz targets, made here rather than kept as binary
// files: number texts from the edge cases of the rules, table files with every
// kind of line break, and pictures of every layout the decoder reads.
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

}  // namespace vantrel::fuzz
