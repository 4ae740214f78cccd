// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in a fresh working folder, with scripted dialogs, for
// tests that drive it through its controls and handlers.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/journal_names.h"
#include "support/find_control.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/Unit1.h"

namespace vantrel::testing {

// The user's home, settings (the recent pictures) and state folder (journals
// of read-only folders) are folders of the test's own, open to every user,
// so that a test never reads or changes those of whoever runs it.
class FormTest : public ::testing::Test {
 protected:
  FormTest();
  ~FormTest() override;

  // Writes a 24-bit white picture of the given size as image.bmp.
  void WritePicture(int width, int height, const std::string& name = "image.bmp");
  // Writes image.bmp as a black picture of any size up to the pixel limit in
  // a few bytes: run-length data that ends at once.
  void WriteBlackPicture(int width, int height);
  void WriteText(const std::string& name, const std::string& bytes);
  std::string ReadText(const std::string& name) const;

  // Creates the window (running its start-up) with the dialogs as scripted
  // so far, on the picture `source` names (image.bmp by default).
  TForm1& Start(PictureSource source = {});
  // The same with the real modal dialogs (captioned "Vantrel") instead.
  TForm1& StartWithRealDialogs();
  // Start(), then shows the window and waits until it is on screen; the
  // dialogs start-up showed are forgotten.
  void StartShown(PictureSource source = {});
  TForm1& form() { return *form_; }
  // The window's control `name` (see FindControl).
  template <class T>
  T* Find(const char* name) {
    return FindControl<T>(*form_, name);
  }
  // The work the window shows, as the window holds it now.
  const Session& session() const { return form_->CurrentSession(); }
  // The table's cells through the table view that shows them, for setting a
  // table up as a table file would have made it.
  GridCells& table();
  // The picture shown, as the picture surface holds it.
  TBitmap& picture();
  ScriptedDialogs& dialogs() { return dialogs_; }
  const TempDir& dir() const { return dir_; }
  // The home folder; settings in config/ under it, the state folder state/.
  const TempDir& home() const { return home_; }

  // Cell text shortcut.
  std::string CellText(int col, int row);
  // The question a start asks about the table's journal as it lies now in
  // `place`, which names where No would set it aside.
  std::string RestoreQuestion(const std::string& table, std::size_t changes,
                              Language language = Language::English,
                              JournalPlace place = JournalPlace::kBesideTable) const;

  // The steps window tests take as the user does, at 100%:
  // a left click on picture pixel (x, y);
  void ClickPicture(int x, int y);
  // a right click there that opens the picture menu, closed again so that the
  // test can trigger the item it wants (fails the test when no menu opened);
  void OpenPictureMenuAt(int x, int y);
  // the centre of a table cell in the table view, scrolled into view first;
  QPoint CellPoint(int col, int row);
  // a left click on that cell, which selects it.
  void SelectCell(int col, int row);
  // `digits` typed into the current-line box over its text (selected first):
  // one change of the line per character.
  void TypeCurrentLine(const std::string& digits);
  // Point `index` of `axis` deleted in the Axes window ("Axes...", the point
  // selected in its list, "Delete point").
  void DeleteAxisPoint(Axis axis, int index);
  // A file dragged onto the window and dropped there, and what its drop
  // starts once the drop is over (fails the test when the window refuses it).
  void DropFile(const std::string& path);
  // The picture's pixel as 0xRRGGBB.
  std::uint32_t PixelAt(int x, int y);

 private:
  TempDir dir_;
  TempDir home_;
  ScopedEnv homeVariable_;
  ScopedEnv stateVariable_;
  ScriptedDialogs dialogs_;
  QtDialogs realDialogs_{"Vantrel"};
  std::unique_ptr<TForm1> form_;
};

}  // namespace vantrel::testing
