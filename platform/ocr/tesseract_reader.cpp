// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ocr/tesseract_reader.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>

#include <algorithm>

namespace vantrel {

namespace {

// The characters of numbers as plotting programs print them, minus sign and
// multiplication sign included.
constexpr const char* kNumberCharacters = "0123456789.,+-\u2212eE%\u00d7^";

// Tesseract's OpenMP build splits each line's recognition over threads that
// then spin waiting for work: on lines this short, four times the CPU for the
// same time. Allowing no active parallel level keeps every region on the
// calling thread; OMP_THREAD_LIMIT would too, but OpenMP reads it only as it
// loads, before main. Looked up by name: a Tesseract without OpenMP has none
// of it. The setting is the calling thread's, so each read makes it.
void OneThread() {
  using SetLevels = void (*)(int);
  static const auto set =
      reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  if (set) {
    set(0);
  }
}

void Quiet(tesseract::TessBaseAPI& api) {
  // No debug file, no messages on the terminal.
  api.SetVariable("debug_file", "/dev/null");
}

}  // namespace

TesseractReader::TesseractReader() : api_(std::make_unique<tesseract::TessBaseAPI>()) {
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
  // Asked to read a lone character, Tesseract finds one even in paper.
  if (std::none_of(line.pixels.begin(), line.pixels.end(),
                   [](std::uint8_t v) { return v < 128; })) {
    return {};
  }
  std::string text = Read(line, set);
  if (text.empty() && set == TextSet::Numbers) {
    // The character list keeps some lone digits from being read at all; read
    // them as any text, and the letters that look like digits as those.
    text = Read(line, TextSet::Any);
    for (char& c : text) {
      c = c == 'O' || c == 'o' || c == 'D' ? '0' : c == 'l' || c == 'I' || c == '|' ? '1' : c;
    }
  }
  return text;
}

std::string TesseractReader::Read(const GreyImage& line, TextSet set) {
  if (!ready_ || line.width <= 0 || line.height <= 0) {
    return {};
  }
  if (set != set_) {
    api_->SetVariable("tessedit_char_whitelist", set == TextSet::Numbers ? kNumberCharacters : "");
    set_ = set;
  }
  OneThread();
  std::string result;
  // A line; what it misses, a word or a lone character (a "0" alone is often
  // not read as a line).
  for (const auto mode :
       {tesseract::PSM_SINGLE_LINE, tesseract::PSM_SINGLE_WORD, tesseract::PSM_SINGLE_CHAR}) {
    api_->SetPageSegMode(mode);
    api_->SetImage(line.pixels.data(), line.width, line.height, 1, line.width);
    api_->SetSourceResolution(300);
    const std::unique_ptr<char[]> text(api_->GetUTF8Text());
    result = text ? std::string(text.get()) : std::string();
    while (!result.empty() && (result.back() == '\n' || result.back() == ' ')) {
      result.pop_back();
    }
    if (!result.empty() || line.width > 2 * line.height) {
      break;
    }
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
