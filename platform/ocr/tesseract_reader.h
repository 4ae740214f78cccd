// SPDX-License-Identifier: GPL-3.0-or-later
// The text reader of the program: Tesseract's English model through its C++
// API, one line at a time, on the machine only (nothing leaves it).
#pragma once

#include <memory>
#include <string>

#include "platform/core/text_reader.h"

namespace tesseract {
class TessBaseAPI;
}

namespace vantrel {

class TesseractReader : public TextReader {
 public:
  // Loads the English model from Tesseract's data folder (Debian's
  // tesseract-ocr-eng); Ready() tells whether it could.
  TesseractReader();
  ~TesseractReader() override;
  TesseractReader(const TesseractReader&) = delete;
  TesseractReader& operator=(const TesseractReader&) = delete;

  bool Ready() const { return ready_; }
  std::string ReadLine(const GreyImage& line, TextSet set) override;

 private:
  std::string Read(const GreyImage& line, TextSet set);

  std::unique_ptr<tesseract::TessBaseAPI> api_;
  bool ready_ = false;
  TextSet set_ = TextSet::Any;
};

}  // namespace vantrel
