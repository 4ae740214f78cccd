// Vantrel: trace lines over a picture into a table of heights. Works on the
// files of the current working directory.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <csignal>

#include "platform/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
  // A save past the process's file-size limit must fail with an error box,
  // not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  const std::string title = vantrel::ApplicationTitle(argc > 0 ? argv[0] : "vantrel");
  QApplication::setApplicationName(QString::fromStdString(title));

  vantrel::QtDialogs dialogs(title);
  vantrel::TForm1 form(dialogs);
  dialogs.SetParent(&form);

  // Centred on the desktop when shown.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    form.move(area.center() - form.rect().center());
  }
  form.show();
  return QApplication::exec();
}
