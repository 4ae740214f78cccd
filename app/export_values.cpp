// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export_values.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "app/batch_run.h"
#include "commands/values_export.h"
#include "commands/values_step.h"
#include "model/conventions.h"
#include "model/picture_naming.h"
#include "model/points_file.h"
#include "model/table_file.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/raw_buffer.h"
#include "platform/formats/picture_files.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// The table as the window's load reads it: as many fields as the picture has
// columns.
void ReadTableFor(GridCells& cells, const std::string& name, int pictureWidth) {
  RequireFile(name, FileRole::kTable);
  const int columns = ColumnCountForWidth(pictureWidth);
  cells.SetColCount(columns);
  LoadTable(cells, name, columns);
}

// The bytes are parsed by their length, so the buffer needs no terminating null. Parsing runs
// after ConcerningFile has returned, which leaves just the read inside that wrapper.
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
  // The batch's data file name is the root of the others: the table, the axes, the points and the
  // default output are named from it.
  BatchPicture batch;
  LoadBatchPicture(source, batch);
  const std::string& dataFile = batch.dataFile;
  GridCells cells;
  ReadTableFor(cells, dataFile, batch.picture.Width());
  const Calibration axes = ReadAxes(AxesFileName(dataFile));
  const std::string& form = *commandLine.exportValues;
  if (form.starts_with("step:")) {
    // The prefix is five characters long, and two more colons must follow it. For "step:0:0.5:10"
    // the fields are "0:0.5:10" with colons at 1 and 5, which gives "0", "0.5" and "10".
    const std::string_view fields = std::string_view(form).substr(5);
    const std::size_t first = fields.find(':');
    const std::size_t second = fields.find(':', first + 1);
    const StepRange range =
        ReadStepRange(fields.substr(0, first), fields.substr(first + 1, second - first - 1),
                      fields.substr(second + 1), axes.Kind(Axis::X));
    const std::string name = output.empty() ? StepValuesFileName(dataFile) : output;
    CellsOfTable(dataFile, [&] { SaveStepValues(cells, axes, range, name); });
    return name;
  }
  // The points beside the table, as the window holds them.
  PointSets points;
  LoadPoints(PointsFileName(dataFile), points);
  ValuesOptions options;
  // Whatever is not "long" counts as the short form here, so an unknown form has to be refused
  // before this point.
  options.form = form == "long" ? ValuesForm::Long : ValuesForm::Short;
  options.pictureHeight = batch.picture.Height();
  // The options hold a pointer, so the points must live until SaveValues has returned.
  options.points = &points;
  const std::string name = output.empty() ? ValuesFileName(dataFile, options.form) : output;
  CellsOfTable(dataFile, [&] { SaveValues(cells, axes, options, name); });
  return name;
}

}  // namespace

int RunExportValues(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
  // Named from where the program started, before it moves to the picture.
  std::string output;
  if (commandLine.output) {
    std::error_code error;
    // Started in /data with "--output out.csv" and a picture in /data/plots, this gives
    // /data/out.csv; resolved after the move it would become /data/plots/out.csv.
    output = std::filesystem::absolute(*commandLine.output, error).string();
  }
  return RunInPictureFolder(
      commandLine, err, [&](const PictureSource& source, const std::filesystem::path& folder) {
        const std::string written = Export(commandLine, source, output);
        // A default name is relative to the picture's folder and is joined to it here, while a
        // given output was already made absolute above.
        out << (output.empty() ? (folder / written).string() : written) << "\n";
      });
}

}  // namespace vantrel
