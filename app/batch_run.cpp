// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/batch_run.h"

#include "model/axes.h"
#include "model/picture_naming.h"
#include "model/points_file.h"
#include "platform/core/file_io.h"
#include "platform/formats/picture_files.h"
#include "ui/texts.h"

namespace vantrel {

// Runs work on a picture without a window and turns what it throws into printed lines and an exit
// code. RunInPictureFolder builds the source from the command line, enters the folder if a picture
// is named, and hands both to the body. LoadBatchPicture counts on that folder being entered: it
// checks the file, reads the picture and works out the table's name. The working folder belongs to
// the whole process and is not put back here.
void RequireFile(const std::string& name, FileRole role) {
  ConcerningFile(name, role, [&] { RequireReadableFile(name); });
}

void LoadBatchPicture(const PictureSource& source, BatchPicture& into) {
  RequireFile(source.fileName, FileRole::kPicture);
  // Page 0 stands for a picture that is no PDF, so that the default page 1 does not get into the
  // table name of a named bitmap.
  const int pdfPage = StartsAsPdf(source.fileName) ? source.pdfPage : 0;
  formats::PictureFiles files;
  files.Load(into.picture, source.fileName, source.pdfPage, source.pdfDpi, ColumnMarks{});
  into.dataFile =
      source.named ? NamedTableFileName(source.fileName, pdfPage) : TableFileName(source.fileName);
}

int RunInPictureFolder(const CommandLine& commandLine, std::ostream& err,
                       const std::function<void(const PictureSource& source,
                                                const std::filesystem::path& folder)>& body) {
  PictureSource source;
  source.pdfPage = commandLine.pdfPage;
  source.pdfDpi = commandLine.pdfDpi;
  std::filesystem::path folder;
  if (commandLine.picture) {
    folder = std::filesystem::path(*commandLine.picture).parent_path();
    source = EnterPictureFolder(*commandLine.picture, commandLine.pdfPage, commandLine.pdfDpi);
  }
  std::string problem;
  std::string reason;
  try {
    body(source, folder);
    return kExitOk;
  } catch (const EAxesError& error) {
    problem = AxesFaultMessage(error.Fault());
  } catch (const EStepError& error) {
    problem = StepFaultMessage(error.Fault());
  } catch (const EPointsFileError& error) {
    problem = PointsFileDamagedMessage(error.FileName(), error.Fault());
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
