#include "platform/ocr/tesseract_reader.h"

#include <tesseract/baseapi.h>

#include <cstdlib>

namespace vantrel {

namespace {

// The characters of numbers as plotting programs print them, minus sign and
// multiplication sign included.
constexpr const char* kNumberCharacters = "0123456789.,+-\u2212eE%\u00d7^";

void Quiet(tesseract::TessBaseAPI& api) {
  // No debug file, no messages on the terminal.
  api.SetVariable("debug_file", "/dev/null");
}

}  // namespace

TesseractReader::TesseractReader() : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  // One thread: the labels are a few small lines, and OpenMP's start costs
  // more than it gains there (and takes the other cores from the window).
  setenv("OMP_THREAD_LIMIT", "1", 0);
  Quiet(*api_);
  ready_ = api_->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
  if (ready_) {
    Quiet(*api_);
    api_->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    // Labels are short and mostly not words.
    api_->SetVariable("load_system_dawg", "0");
    api_->SetVariable("load_freq_dawg", "0");
  }
}

TesseractReader::~TesseractReader() {
  if (api_) {
    api_->End();
  }
}

std::string TesseractReader::ReadLine(const GreyImage& line, TextSet set) {
  if (!ready_ || line.width <= 0 || line.height <= 0) {
    return {};
  }
  if (set != set_) {
    api_->SetVariable("tessedit_char_whitelist", set == TextSet::Numbers ? kNumberCharacters : "");
    set_ = set;
  }
  api_->SetImage(line.pixels.data(), line.width, line.height, 1, line.width);
  api_->SetSourceResolution(300);
  const std::unique_ptr<char[]> text(api_->GetUTF8Text());
  std::string result = text ? std::string(text.get()) : std::string();
  while (!result.empty() && (result.back() == '\n' || result.back() == ' ')) {
    result.pop_back();
  }
  // A line break inside is a second line the cut-out should not have held.
  for (char& c : result) {
    if (c == '\n') {
      c = ' ';
    }
  }
  return result;
}

}  // namespace vantrel
