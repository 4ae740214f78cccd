// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/find_axes.h"

#include <filesystem>
#include <string>

#include "commands/axes_finder.h"
#include "model/axes.h"
#include "model/picture_naming.h"
#include "platform/core/bitmap.h"
#include "platform/core/file_io.h"
#include "platform/core/raw_buffer.h"
#include "platform/formats/picture_files.h"
#include "platform/ocr/tesseract_reader.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// Both callers check that the file exists and call this inside Guarded, which turns a failed read
// or parse into one line on `err`.
Calibration ReadAxesFile(const std::string& name) {
  RawBuffer<char> bytes;
  ReadWholeFile(name, bytes);
  return Calibration::FromText(std::string_view(bytes.data(), bytes.size()));
}

// The page goes into the table's name just for a PDF; other pictures pass 0, whatever --page said.
std::string TableOf(const PictureSource& source) {
  const int pdfPage = StartsAsPdf(source.fileName) ? source.pdfPage : 0;
  return source.named ? NamedTableFileName(source.fileName, pdfPage)
                      : TableFileName(source.fileName);
}

// Changes the working folder of the whole process when a picture is named, so callers save it
// first and restore it afterwards. `folder` keeps the path as typed, for printing: "plots/a.png"
// gives "plots", "a.png" gives an empty path. Without a picture it stays empty and the source
// keeps its default file name.
PictureSource Enter(const CommandLine& commandLine, std::filesystem::path& folder) {
  PictureSource source;
  source.pdfPage = commandLine.pdfPage;
  source.pdfDpi = commandLine.pdfDpi;
  if (commandLine.picture) {
    folder = std::filesystem::path(*commandLine.picture).parent_path();
    source = EnterPictureFolder(*commandLine.picture, commandLine.pdfPage, commandLine.pdfDpi);
  }
  return source;
}

int Failed(std::ostream& err, const std::string& problem) {
  err << "vantrel: " << problem << "\n";
  return kExitFailed;
}

// Turns an exception from the work into an exit code, so that the caller still reaches the
// statement that restores the working folder. Handlers are tried in order: the axes error comes
// first because its fault code has to be worded by AxesFaultMessage.
template <class Work>
int Guarded(std::ostream& err, Work&& work) {
  try {
    return work();
  } catch (const EAxesError& error) {
    return Failed(err, AxesFaultMessage(error.Fault()));
  } catch (const Exception& error) {
    return Failed(err, error.Message());
  } catch (const std::exception& error) {
    return Failed(err, error.what());
  }
}

}  // namespace

int RunFindAxes(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
  const std::filesystem::path start = std::filesystem::current_path();
  std::filesystem::path folder;
  const PictureSource source = Enter(commandLine, folder);
  const int exit = Guarded(err, [&] {
    if (!FileExists(source.fileName)) {
      throw EFOpenError(source.fileName);
    }
    TBitmap picture;
    formats::PictureFiles files;
    files.Load(picture, source.fileName, source.pdfPage, source.pdfDpi, ColumnMarks{});
    TesseractReader reader;
    FoundAxes found;
    if (reader.Ready()) {
      found = FindAxes(picture, reader);
    } else {
      // FindAxes does not run here, so the result is filled by hand: both axes get the same
      // reason, and the second entry is marked as Y for the lines printed below.
      for (FoundAxis& axis : found.axes) {
        axis.problem = FindProblem::NotTheReader;
      }
      found.axes[1].axis = Axis::Y;
    }
    const std::string name = AxesFileName(TableOf(source));
    // What the file held stays for an axis not found; a damaged file is
    // refused, as the window refuses it, before anything is written.
    Calibration axes = FileExists(name) ? ReadAxesFile(name) : Calibration();
    bool any = false;
    for (const Axis axis : {Axis::X, Axis::Y}) {
      const FoundAxis& a = found.Of(axis);
      out << FoundAxisLine(found.Of(axis), Language::English) << "\n";
      if (a.Found()) {
        axes.ReplaceAxis(axis, a.points, a.scale, a.kind, a.lean);
        any = true;
      }
    }
    // One axis is enough to write the file. With X found and Y not, it gets the new X beside the
    // old Y and its path is printed, yet the run still returns kExitFailed.
    if (any) {
      WriteFileAtomically(name, axes.ToText());
      out << (folder / name).string() << "\n";
    }
    return found.Of(Axis::X).Found() && found.Of(Axis::Y).Found() ? kExitOk : kExitFailed;
  });
  // main may call RunExportValues next with the same command line, and a relative picture path
  // resolves correctly just from the starting folder.
  std::filesystem::current_path(start);
  return exit;
}

int CopyAxesFrom(const CommandLine& commandLine, std::ostream& err) {
  // Both files are named from the folder the program started in, which the
  // rest of the run starts from again.
  const std::filesystem::path start = std::filesystem::current_path();
  const std::string from = std::filesystem::absolute(*commandLine.axesFrom).string();
  std::filesystem::path folder;
  const int exit = Guarded(err, [&] {
    if (!FileExists(from)) {
      throw EFOpenError(*commandLine.axesFrom);
    }
    const Calibration axes = ReadAxesFile(from);
    const PictureSource source = Enter(commandLine, folder);
    // The parsed calibration is written out again as text, not copied byte for byte. Parsing came
    // before Enter and this write, so a source that fails to parse leaves the picture's axes file
    // untouched.
    WriteFileAtomically(AxesFileName(TableOf(source)), axes.ToText());
    return kExitOk;
  });
  std::filesystem::current_path(start);
  return exit;
}

}  // namespace vantrel
