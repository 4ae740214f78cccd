// SPDX-License-Identifier: GPL-3.0-or-later
// Vantrel: trace lines over a picture into a table of heights. Works on the
// picture named on the command line (or chosen in the Open dialog with
// --choose), in its folder, or on image.bmp in the current working directory.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/auto_run.h"
#include "app/command_line.h"
#include "app/export_values.h"
#include "app/find_axes.h"
#include "app/find_markers.h"
#include "platform/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "ui/Unit1.h"
#include "ui/picture_choice.h"
#include "ui/texts.h"

int main(int argc, char** argv) {
  // Read before any window exists: --help, --version and a usage error need
  // no display.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vantrel::CommandLine commandLine =
      vantrel::ParseCommandLine(arguments, std::cout, std::cerr);
  if (!commandLine.openWindow) {
    return commandLine.exitCode;
  }
  if (commandLine.autoTrace) {
    // No window and no display, as for --export-values.
    int coreArgc = argc > 0 ? 1 : 0;
    QCoreApplication core(coreArgc, argv);
    return vantrel::RunAuto(commandLine, std::cout, std::cerr);
  }
  if (commandLine.axesFrom && vantrel::CopyAxesFrom(commandLine, std::cerr) != vantrel::kExitOk) {
    return vantrel::kExitFailed;
  }
  if (commandLine.findAxes) {
    int coreArgc = argc > 0 ? 1 : 0;
    QCoreApplication core(coreArgc, argv);
    const int found = vantrel::RunFindAxes(commandLine, std::cout, std::cerr);
    if (found != vantrel::kExitOk || !commandLine.exportValues) {
      return found;
    }
    // Both found, and the export asked for too: with the axes just written.
    return vantrel::RunExportValues(commandLine, std::cout, std::cerr);
  }
  if (commandLine.exportValues || commandLine.findMarkers) {
    // No window and no display: the application object only lets Qt's image
    // readers find their plugins.
    int coreArgc = argc > 0 ? 1 : 0;
    QCoreApplication core(coreArgc, argv);
    return commandLine.findMarkers ? vantrel::RunFindMarkers(commandLine, std::cout, std::cerr)
                                   : vantrel::RunExportValues(commandLine, std::cout, std::cerr);
  }

  // A save past the process's file-size limit must fail with an error box,
  // not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The arguments are the program's own, so Qt is given none to interpret.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication app(qtArgc, argv);
  const std::string title = vantrel::ApplicationTitle(argc > 0 ? argv[0] : "vantrel");
  QApplication::setApplicationName(QString::fromStdString(title));

  // Before the window is built: it looks up its files in the working folder.
  // --page and --dpi count also for image.bmp, should it hold a PDF.
  vantrel::PictureSource source;
  source.pdfPage = commandLine.pdfPage;
  source.pdfDpi = commandLine.pdfDpi;
  std::optional<std::string> picture = commandLine.picture;
  if (!picture && commandLine.choose) {
    // Started from the desktop menu: the picture is chosen first, in the
    // language the working folder's markers give. Cancel writes nothing.
    picture = vantrel::ChoosePicture(nullptr, vantrel::LanguageOfFolder());
    if (!picture) {
      return vantrel::kExitOk;
    }
  }
  if (picture) {
    source = vantrel::EnterPictureFolder(*picture, commandLine.pdfPage, commandLine.pdfDpi);
  }

  vantrel::QtDialogs dialogs(title);
  vantrel::TForm1 form(dialogs, source);
  dialogs.SetParent(&form);

  if (source.named) {
    // As large as the picture asks, centred.
    form.FitWindowToPicture();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred on the desktop when shown.
    const QRect area = screen->availableGeometry();
    form.move(area.center() - form.rect().center());
  }
  form.show();
  return QApplication::exec();
}
