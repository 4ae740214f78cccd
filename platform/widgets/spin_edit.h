// SPDX-License-Identifier: GPL-3.0-or-later
// The current-line control: a one-line edit with up and down arrow buttons.
// It reads whatever number is shown (even outside its range), clamps only when
// set, stepped or left, filters typed keys, and reports each user change of
// the shown text exactly once. QSpinBox validates and fixes up as the user
// types, which this control must not do.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace vantrel {

class TSpinEdit : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinValue = 1;
  static constexpr int kMaxValue = 1000;
  static constexpr int kMaxLength = 3;
  // Holding an arrow button steps once on the press, again after the first
  // delay and then after every further one. Pressing an arrow gives the edit
  // the focus, so the clamp on leaving applies afterwards.
  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatIntervalMs = 100;

  explicit TSpinEdit(QWidget* parent = nullptr);
  ~TSpinEdit() override;

  // The number of the shown text, not limited to the range ("0" gives 0, "-5"
  // gives -5). A text that is no number ("", "-", "+", "1.") reads as 1.
  int Value() const;

  // Clamps `value` to 1..1000 and shows its text. Returns true when the shown
  // text changed. Never emits Changed: the caller runs its change reaction
  // itself, on its own stack, so a failure there abandons the command that set
  // the line.
  bool SetValue(int value);

  // The text shown, as typed or set.
  QString Text() const;

  // The parts, for the window's layout and for driving the control in tests.
  QLineEdit* Edit() const { return edit_; }
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
  // Runs while an arrow button is held (tests check its intervals and drive it).
  QTimer& RepeatTimer() { return repeat_; }

  // Where refused keys go; QApplication::beep unless replaced.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  QSize sizeHint() const override;

 signals:
  // Each change of the shown text caused by the user: typing, deleting,
  // pasting, an arrow step, the clamp when the focus leaves. Emitted
  // synchronously, once per change, never when the text stays the same and
  // never for SetValue.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Shows `text` without treating it as a user edit; true when it changed.
  bool ShowText(const QString& text);
  void EditTextChanged(const QString& text);
  // One arrow step: Value() + delta, clamped and shown, Changed when the text
  // changed.
  void Step(int delta);
  bool FilterKey(QKeyEvent* key);
  void FocusLeft(QFocusEvent* focus);
  void ArrowPressed(QToolButton* button, int delta);
  void ArrowReleased();
  void RepeatStep();
  QRect EditFrame() const;  // the edit with the frame drawn around it

  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
  QTimer repeat_;
  QToolButton* held_ = nullptr;  // arrow button being held, if any
  int heldDelta_ = 0;
  QString shownText_;  // the text as last reported, to see real changes
  bool settingText_ = false;
  std::function<void()> beep_;
};

}  // namespace vantrel
