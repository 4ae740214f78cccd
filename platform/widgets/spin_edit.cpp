// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/spin_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <utility>

#include "platform/core/numbers.h"

namespace vantrel {

namespace {

// An arrow button that reports the left button going down and coming up. The
// press steps at once; moving off the button while holding it only pauses the
// repeat, so the plain pressed/released signals (which also fire on leaving
// and re-entering) cannot drive it.
class ArrowButton final : public QToolButton {
 public:
  ArrowButton(Qt::ArrowType arrow, std::function<void()> onPress, std::function<void()> onRelease,
              QWidget* parent)
      : QToolButton(parent), onPress_(std::move(onPress)), onRelease_(std::move(onRelease)) {
    setArrowType(arrow);
    setFocusPolicy(Qt::NoFocus);
    setAutoRepeat(false);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown()) {
      onPress_();
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
      onRelease_();
    }
  }
  // A held button that is disabled or hidden never sees its release.
  void changeEvent(QEvent* event) override {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
      onRelease_();
    }
  }
  void hideEvent(QHideEvent* event) override {
    QToolButton::hideEvent(event);
    onRelease_();
  }

 private:
  std::function<void()> onPress_;
  std::function<void()> onRelease_;
};

// Refuses an edit whole when `accept` says no. QLineEdit's own length limit
// cannot serve: it also cuts texts set by the program ("1000").
class EditLimit final : public QValidator {
 public:
  EditLimit(std::function<bool(const QString&)> accept, QObject* parent)
      : QValidator(parent), accept_(std::move(accept)) {}
  State validate(QString& input, int& /*pos*/) const override {
    return accept_(input) ? Acceptable : Invalid;
  }

 private:
  std::function<bool(const QString&)> accept_;
};

QString NumberText(int value) {
  return QString::fromStdString(IntToStr(value));
}

int Clamped(long long value) {
  return static_cast<int>(std::clamp<long long>(value, TSpinEdit::kMinValue, TSpinEdit::kMaxValue));
}

// Digits, the signs and the locale's decimal separator: what may be typed.
bool IsAcceptedText(const QString& text) {
  const QString separator = QLocale().decimalPoint();
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text.at(i);
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-') {
      ++i;
    } else if (!separator.isEmpty() && QStringView(text).mid(i).startsWith(separator)) {
      i += separator.size();
    } else {
      return false;
    }
  }
  return true;
}

bool HasControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The window gives the control 45 by 26 pixels and a 16-pixel font whose
// digits are 10 pixels wide: three digits need all the room the arrows leave,
// so the edit has no frame or inner margin of its own and the control draws
// one thin frame around it.
constexpr int kArrowWidth = 12;
constexpr int kFrame = 1;

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QWidget(parent), beep_([] { QApplication::beep(); }) {
  edit_ = new QLineEdit(this);
  shownText_ = NumberText(kMinValue);
  edit_->setText(shownText_);
  // At most kMaxLength characters may be typed or pasted, and an edit that
  // would go beyond is refused whole; a longer text the program showed may
  // only get shorter.
  edit_->setValidator(new EditLimit(
      [this](const QString& text) {
        return settingText_ || text.size() <= kMaxLength || text.size() < shownText_.size();
      },
      edit_));
  edit_->setAcceptDrops(false);
  edit_->setFrame(false);
  edit_->setTextMargins(-2, 0, -2, 0);  // cancels QLineEdit's fixed 2-pixel margin

  up_ = new ArrowButton(
      Qt::UpArrow, [this] { ArrowPressed(up_, +1); }, [this] { ArrowReleased(); }, this);
  down_ = new ArrowButton(
      Qt::DownArrow, [this] { ArrowPressed(down_, -1); }, [this] { ArrowReleased(); }, this);

  setFocusProxy(edit_);
  setFocusPolicy(edit_->focusPolicy());
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textChanged, this, &TSpinEdit::EditTextChanged);

  repeat_.setSingleShot(false);
  connect(&repeat_, &QTimer::timeout, this, &TSpinEdit::RepeatStep);
  resize(sizeHint());
}

TSpinEdit::~TSpinEdit() {
  // Closing a shown control hides its children after this object's members
  // are gone; they must not call back into it then.
  edit_->removeEventFilter(this);
  disconnect(edit_, nullptr, this, nullptr);
  delete up_;
  delete down_;
}

int TSpinEdit::Value() const {
  const std::optional<std::int32_t> number = TryStrToInt(edit_->text().toStdString());
  return number ? *number : kMinValue;
}

bool TSpinEdit::SetValue(int value) {
  return ShowText(NumberText(Clamped(value)));
}

QString TSpinEdit::Text() const {
  return edit_->text();
}

QSize TSpinEdit::sizeHint() const {
  return {45, 26};
}

void TSpinEdit::Step(int delta) {
  if (ShowText(NumberText(Clamped(static_cast<long long>(Value()) + delta)))) {
    emit Changed();
  }
}

bool TSpinEdit::ShowText(const QString& text) {
  if (edit_->text() == text) {
    return false;
  }
  // Recorded first, so the edit's own change signal sees nothing new.
  shownText_ = text;
  settingText_ = true;
  edit_->setText(text);
  settingText_ = false;
  return true;
}

void TSpinEdit::EditTextChanged(const QString& text) {
  if (text == shownText_) {
    return;
  }
  shownText_ = text;
  emit Changed();
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) {
      return FilterKey(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::FocusOut) {
      FocusLeft(static_cast<QFocusEvent*>(event));
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      update();  // the frame shows the focus
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TSpinEdit::FilterKey(QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Up:
      Step(+1);
      return true;
    case Qt::Key_Down:
      Step(-1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      beep_();
      return true;
    default:
      break;
  }
  const QString text = key->text();
  // Editing keys and shortcuts (Ctrl+V, Backspace, Tab, ...) are the edit's.
  if (text.isEmpty() || HasControlCharacter(text) ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    return false;
  }
  if (IsAcceptedText(text)) {
    return false;
  }
  beep_();
  return true;
}

void TSpinEdit::FocusLeft(QFocusEvent* focus) {
  // Only a move to another control of this window counts: not a popup menu
  // opening, not another window becoming active.
  if (focus->reason() == Qt::PopupFocusReason || focus->reason() == Qt::ActiveWindowFocusReason) {
    return;
  }
  QWidget* next = QApplication::focusWidget();
  if (next == nullptr || next == edit_ || isAncestorOf(next) || next->window() != window()) {
    return;
  }
  const std::optional<std::int32_t> number = TryStrToInt(edit_->text().toStdString());
  if (number && (*number < kMinValue || *number > kMaxValue)) {
    if (ShowText(NumberText(Clamped(*number)))) {
      emit Changed();
    }
  }
}

void TSpinEdit::ArrowPressed(QToolButton* button, int delta) {
  held_ = button;
  heldDelta_ = delta;
  if (!edit_->hasFocus()) {
    edit_->setFocus(Qt::MouseFocusReason);
  }
  // Started before the step: if the step's reaction opens a modal box, the
  // release goes there, and the first timeout notices and stops.
  repeat_.start(kRepeatDelayMs);
  Step(delta);
}

void TSpinEdit::ArrowReleased() {
  repeat_.stop();
  if (held_ != nullptr) {
    QToolButton* button = held_;
    held_ = nullptr;
    button->setDown(false);
  }
}

void TSpinEdit::RepeatStep() {
  if (held_ == nullptr) {
    repeat_.stop();
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != window()) {
    ArrowReleased();
    return;
  }
  repeat_.setInterval(kRepeatIntervalMs);
  // Off the button while held: wait for the pointer to come back.
  if (held_->isDown()) {
    Step(heldDelta_);
  }
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int arrowWidth = std::min(kArrowWidth, width() / 2);
  const int upHeight = height() / 2;
  edit_->setGeometry(EditFrame().adjusted(kFrame, kFrame, -kFrame, -kFrame));
  up_->setGeometry(width() - arrowWidth, 0, arrowWidth, upHeight);
  down_->setGeometry(width() - arrowWidth, upHeight, arrowWidth, height() - upHeight);
}

QRect TSpinEdit::EditFrame() const {
  return {0, 0, width() - std::min(kArrowWidth, width() / 2), height()};
}

void TSpinEdit::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.rect = EditFrame();
  frame.lineWidth = kFrame;
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Sunken;
  if (edit_->hasFocus()) {
    frame.state |= QStyle::State_HasFocus;
  }
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
}

void TSpinEdit::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    ArrowReleased();
  }
}

}  // namespace vantrel
