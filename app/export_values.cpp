// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export_values.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "commands/values_export.h"
#include "commands/values_step.h"
#include "model/conventions.h"
#include "model/picture_naming.h"
#include "model/table_file.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/raw_buffer.h"
#include "platform/formats/picture_files.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// The file must be there: the window would have nothing to export either.
void RequireFile(const std::string& name, FileRole role) {
  ConcerningFile(name, role, [&] { RequireReadableFile(name); });
}

// The table as the window's load reads it: as many fields as the picture has
// columns.
void ReadTableFor(GridCells& cells, const std::string& name, int pictureWidth) {
  RequireFile(name, FileRole::kTable);
  const int columns = ColumnCountForWidth(pictureWidth);
  cells.SetColCount(columns);
  LoadTable(cells, name, columns);
}

Calibration ReadAxes(const std::string& name) {
  RequireFile(name, FileRole::kAxes);
  RawBuffer<char> bytes;
  ConcerningFile(name, FileRole::kAxes, [&] { ReadWholeFile(name, bytes); });
  return Calibration::FromText(std::string_view(bytes.data(), bytes.size()));
}

// Writes the export in the picture's folder, or to `output` where given;
// returns the file's name there.
std::string Export(const CommandLine& commandLine, const PictureSource& source,
                   const std::string& output) {
  RequireFile(source.fileName, FileRole::kPicture);
  const int pdfPage = StartsAsPdf(source.fileName) ? source.pdfPage : 0;
  TBitmap picture;
  formats::PictureFiles files;
  files.Load(picture, source.fileName, source.pdfPage, source.pdfDpi, ColumnMarks{});
  const std::string dataFile =
      source.named ? NamedTableFileName(source.fileName, pdfPage) : TableFileName(source.fileName);
  GridCells cells;
  ReadTableFor(cells, dataFile, picture.Width());
  const Calibration axes = ReadAxes(AxesFileName(dataFile));
  const std::string& form = *commandLine.exportValues;
  if (form.starts_with("step:")) {
    const std::string_view fields = std::string_view(form).substr(5);
    const std::size_t first = fields.find(':');
    const std::size_t second = fields.find(':', first + 1);
    const StepRange range =
        ReadStepRange(fields.substr(0, first), fields.substr(first + 1, second - first - 1),
                      fields.substr(second + 1));
    const std::string name = output.empty() ? StepValuesFileName(dataFile) : output;
    CellsOfTable(dataFile, [&] { SaveStepValues(cells, axes, range, name); });
    return name;
  }
  ValuesOptions options;
  options.form = form == "long" ? ValuesForm::Long : ValuesForm::Short;
  options.pictureHeight = picture.Height();
  const std::string name = output.empty() ? ValuesFileName(dataFile, options.form) : output;
  CellsOfTable(dataFile, [&] { SaveValues(cells, axes, options, name); });
  return name;
}

}  // namespace

int RunExportValues(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
  PictureSource source;
  source.pdfPage = commandLine.pdfPage;
  source.pdfDpi = commandLine.pdfDpi;
  std::filesystem::path folder;
  // Named from where the program started, before it moves to the picture.
  std::string output;
  if (commandLine.output) {
    std::error_code error;
    output = std::filesystem::absolute(*commandLine.output, error).string();
  }
  if (commandLine.picture) {
    folder = std::filesystem::path(*commandLine.picture).parent_path();
    source = EnterPictureFolder(*commandLine.picture, commandLine.pdfPage, commandLine.pdfDpi);
  }
  std::string problem;
  std::string reason;
  try {
    const std::string written = Export(commandLine, source, output);
    out << (output.empty() ? (folder / written).string() : written) << "\n";
    return kExitOk;
  } catch (const EAxesError& error) {
    problem = AxesFaultMessage(error.Fault());
  } catch (const EStepError& error) {
    problem = StepFaultMessage(error.Fault());
  } catch (const Exception& error) {
    problem = error.Message();
    // In the language of the picture's folder, where the window would say it.
    reason = ReasonText(error.Reason(), LanguageOfFolder());
  } catch (const std::exception& error) {
    problem = error.what();
  }
  // The error box's two lines.
  err << "vantrel: " << problem << "\n";
  if (!reason.empty()) {
    err << "vantrel: " << reason << "\n";
  }
  return kExitFailed;
}

}  // namespace vantrel
