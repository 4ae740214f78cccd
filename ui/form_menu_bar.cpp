// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar: File, Edit, View, Line, Axes and Help, over the very actions
// the buttons and the popup menus use; Undo and Redo greyed and named as the
// history stands; the Help menu's user guide, keys and About box.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <string>

#include "platform/core/edit_history.h"
#include "platform/widgets/dialogs.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

#ifndef VANTREL_VERSION
#error "VANTREL_VERSION comes from the project's version in CMakeLists.txt"
#endif
#ifndef VANTREL_GUIDE_INSTALLED
#error "VANTREL_GUIDE_INSTALLED: the user guide's path below the install prefix"
#endif
#ifndef VANTREL_GUIDE_BUILT
#error "VANTREL_GUIDE_BUILT: the user guide made by the build"
#endif

namespace vantrel {

namespace {

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The one name is both the key to the caption and the object name, so it must be one that
// EnglishCaption knows. The action belongs to `owner`, not to the menu it is later put in.
QAction* NewItem(QWidget* owner, const char* name) {
  auto* action = new QAction(Q(EnglishCaption(name)), owner);
  action->setObjectName(Q(name));
  return action;
}

QMenu* NewMenu(QMenuBar* bar, const char* name) {
  QMenu* menu = bar->addMenu(Q(EnglishCaption(name)));
  menu->setObjectName(Q(name));
  return menu;
}

// Where the user guide is: installed beside the program (the prefix's
// share/doc/vantrel), else the one this build made.
QString UserGuidePath() {
  // Taken from the program's own folder rather than a fixed prefix, so a moved installation still
  // finds its guide: a program in /opt/v/bin looks below /opt/v.
  const QString installed = QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(Q("../" VANTREL_GUIDE_INSTALLED));
  if (QFileInfo::exists(installed)) {
    return QDir::cleanPath(installed);
  }
  if (QFileInfo::exists(Q(VANTREL_GUIDE_BUILT))) {
    return Q(VANTREL_GUIDE_BUILT);
  }
  // Neither file exists: the installed path is returned all the same, so that UserGuide1Click can
  // name it in its message.
  return QDir::cleanPath(installed);
}

}  // namespace

// Creates only the Quit and Help items. The other actions and the two submenus are used as their
// pointers stand at this call, so they must have been made before it. Adding an action to a menu
// does not hand over its ownership.
void TForm1::BuildMenuBar() {
  MenuBar1 = new QMenuBar(this);
  MenuBar1->setObjectName(QStringLiteral("MenuBar1"));
  // Inside the window on every desktop, where its height is laid out.
  MenuBar1->setNativeMenuBar(false);

  FileMenu1 = NewMenu(MenuBar1, "FileMenu1");
  FileMenu1->addAction(Open1);
  FileMenu1->addMenu(OpenRecent1);
  // Shown for a PDF only.
  FileMenu1->addAction(PreviousPage1);
  FileMenu1->addAction(NextPage1);
  FileMenu1->addSeparator();
  FileMenu1->addAction(Save1);
  FileMenu1->addAction(ExportValues1);
  FileMenu1->addSeparator();
  Quit1 = NewItem(this, "Quit1");
  Quit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  FileMenu1->addAction(Quit1);

  EditMenu1 = NewMenu(MenuBar1, "EditMenu1");
  EditMenu1->addAction(Undo1);
  EditMenu1->addAction(Redo1);
  EditMenu1->addSeparator();
  EditMenu1->addAction(DeletePoint1);

  ViewMenu1 = NewMenu(MenuBar1, "ViewMenu1");
  ViewMenu1->addActions({ZoomIn1, ZoomOut1, ActualSize1, FitPicture1});
  ViewMenu1->addSeparator();
  ViewMenu1->addAction(AxesGrid1);
  ViewMenu1->addAction(PlotValues1);

  LineMenu1 = NewMenu(MenuBar1, "LineMenu1");
  LineMenu1->addAction(NextLine1);
  LineMenu1->addAction(PreviousLine1);
  LineMenu1->addSeparator();
  LineMenu1->addAction(TraceCurve1);
  LineMenu1->addAction(TraceAllCurves1);
  // A whole submenu, not an action: EnablePictureCommands reaches it through menuAction(), and
  // KeyboardShortcuts1Click lists its items after it.
  LineMenu1->addMenu(cRearLine1);
  // The scatter plot's capture beside the curves'.
  LineMenu1->addSeparator();
  LineMenu1->addAction(Points1);
  LineMenu1->addAction(FindMarkers1);

  AxesMenu1 = NewMenu(MenuBar1, "AxesMenu1");
  AxesMenu1->addAction(XAxisValue1);
  AxesMenu1->addAction(YAxisValue1);
  AxesMenu1->addAction(Axes1);
  AxesMenu1->addSeparator();
  AxesMenu1->addAction(FindAxes1);
  AxesMenu1->addAction(AxesFrom1);

  HelpMenu1 = NewMenu(MenuBar1, "HelpMenu1");
  UserGuide1 = NewItem(this, "UserGuide1");
  UserGuide1->setShortcut(QKeySequence(Qt::Key_F1));
  KeyboardShortcuts1 = NewItem(this, "KeyboardShortcuts1");
  About1 = NewItem(this, "About1");
  HelpMenu1->addAction(UserGuide1);
  HelpMenu1->addAction(KeyboardShortcuts1);
  HelpMenu1->addSeparator();
  HelpMenu1->addAction(About1);
  // The window holds these two as well, so their keys do not depend on the menus alone. The other
  // two items made here have no shortcut.
  addActions({Quit1, UserGuide1});
}

// Copies the history's state into the two actions once. Nothing here follows later changes, so it
// has to be called again after each change of the history or of the language.
void TForm1::ShowUndoState() {
  Undo1->setEnabled(session_->History.CanUndo());
  Undo1->setText(
      QString::fromStdString(UndoCaption(session_->History.UndoName(), session_->UiLanguage())));
  Redo1->setEnabled(session_->History.CanRedo());
  Redo1->setText(
      QString::fromStdString(RedoCaption(session_->History.RedoName(), session_->UiLanguage())));
}

// A disabled action ignores its shortcut too, so this also switches off the keys. Undo1 and Redo1
// are not in the list because ShowUndoState sets them from the history; Open1 and the Help items
// are not touched either. A new command that needs a picture belongs in this list.
void TForm1::EnablePictureCommands(bool enabled) {
  for (QAction* command : {CrearData1,    cRearLine1->menuAction(),
                           Save1,         Line1,
                           PreviousLine1, NextLine1,
                           XAxisValue1,   YAxisValue1,
                           Axes1,         FindAxes1,
                           AxesFrom1,     ExportValues1,
                           AxesGrid1,     PlotValues1,
                           TraceCurve1,   TraceAllCurves1,
                           Points1,       FindMarkers1,
                           ZoomIn1,       ZoomOut1,
                           ActualSize1,   FitPicture1}) {
    command->setEnabled(enabled);
  }
}

void TForm1::UserGuide1Click() {
  const QString path = UserGuidePath();
  // The file is checked first because openUrl's success only means that a handler was started, not
  // that it could show the file.
  if (!QFileInfo::exists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    dialogs_.ShowMessage(UserGuideMissingMessage(path.toStdString(), session_->UiLanguage()));
  }
}

// Reads the keys from the menus as they are now, so a changed shortcut or caption shows without an
// edit here. Each entry of the menu bar must carry a menu, as those made by NewMenu do.
void TForm1::KeyboardShortcuts1Click() {
  // Each entry below begins with its own line break, so this one leaves a blank line under the
  // heading and the text ends without one.
  std::string text = KeyboardShortcutsHeading(session_->UiLanguage()) + "\n";
  for (QAction* menu : MenuBar1->actions()) {
    // A submenu's items follow it.
    QList<QAction*> items = menu->menu()->actions();
    // The size is read anew each turn because the list grows, and inserted items are visited in
    // their turn, so a submenu inside a submenu is opened out too. The list is a copy; the menu
    // itself stays as it is.
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (const QMenu* sub = items[i]->menu()) {
        const QList<QAction*> inner = sub->actions();
        for (qsizetype k = 0; k < inner.size(); ++k) {
          // Counting k up keeps the submenu's order: A, S, B with p and q inside S becomes A, S,
          // p, q, B.
          items.insert(i + 1 + k, inner[k]);
        }
      }
    }
    for (const QAction* item : items) {
      // Separators have no shortcut and drop out here, as do items without a key.
      if (item->shortcuts().isEmpty()) {
        continue;
      }
      QStringList keys;
      // An action may have several keys; they share one line, joined by commas, with a tab before
      // the caption.
      for (const QKeySequence& key : item->shortcuts()) {
        keys << key.toString(QKeySequence::NativeText);
      }
      text += "\n" + keys.join(QStringLiteral(", ")).toStdString() + "\t" +
              PlainCaption(item->text().toStdString());
    }
  }
  // Keys that no menu action carries cannot be found by the loop above, so they come from a list
  // of their own, which must be kept up by hand.
  for (const KeyText& key : KeysOutsideTheMenus(session_->UiLanguage())) {
    text += "\n" + key.keys + "\t" + key.what;
  }
  dialogs_.ShowMessage(text);
}

// The version is compiled in as a string, so the box names the build that is running.
void TForm1::About1Click() {
  dialogs_.ShowMessage(AboutText(VANTREL_VERSION, session_->UiLanguage()));
}

}  // namespace vantrel
