// A control's keyboard, focus and mouse input, turned into the events of
// its handlers (KeyDown, KeyPress, KeyUp, GotFocus, LostFocus, MouseDown,
// MouseUp) before the widget sees it.
#include "forms/control.h"

#include "forms/event_loop.h"
#include "forms/form.h"
#include "forms/key_codes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace corvimo::forms {
namespace {

std::int16_t ButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return kLeftButton;
    case Qt::RightButton:
      return kRightButton;
    case Qt::MiddleButton:
      return kMiddleButton;
    default:
      return 0;
  }
}

}  // namespace

void Control::HandleKeyPress(QKeyEvent* event, const std::function<void(QKeyEvent*)>& base) {
  if (!EventsEnabled()) return base(event);
  if (event->key() == Qt::Key_F1 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    form_.RequestHelp();
    return;
  }
  std::int16_t keyCode = detail::VirtualKeyCode(*event);
  const std::int16_t shift = detail::ShiftState(event->modifiers());
  if (keyCode != 0 && KeyDown) {
    if (!Fire(KeyDown, keyCode, shift)) return;
    if (keyCode == 0) return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    if (form_.HandleDialogKey(this, event->key())) return;
  }
  std::int16_t keyAscii = detail::CharacterCode(*event);
  if (keyAscii == 0) return base(event);
  const std::int16_t typed = keyAscii;
  if (KeyPress) {
    if (!Fire(KeyPress, keyAscii)) return;
    if (keyAscii == 0) return;
  }
  if (keyAscii >= 32 && !AcceptsTypedCharacter(keyAscii)) return;
  if (keyAscii == typed) return base(event);
  QKeyEvent replacement = detail::WithCharacter(*event, keyAscii);
  base(&replacement);
}

void Control::HandleKeyRelease(QKeyEvent* event, const std::function<void(QKeyEvent*)>& base) {
  if (!EventsEnabled()) return base(event);
  std::int16_t keyCode = detail::VirtualKeyCode(*event);
  if (keyCode != 0 && KeyUp) {
    if (!Fire(KeyUp, keyCode, detail::ShiftState(event->modifiers()))) return;
    if (keyCode == 0) return;
  }
  base(event);
}

void Control::HandleFocusIn(QFocusEvent* /*event*/) {
  Control* previous = form_.focused_;
  // Focus coming back when the window is activated again, or from a list's
  // popup, is no change of the focused control.
  if (previous == this) return;
  form_.focused_ = this;
  if (!EventsEnabled()) return;
  std::weak_ptr<int> life = life_;
  if (previous != nullptr) {
    // The focus moved while the window was inactive: the control that had it
    // learns now.
    if (!previous->Fire(previous->LostFocus) || life.expired()) return;
    if (form_.focused_ != this) return;
  }
  Fire(GotFocus);
}

void Control::HandleFocusOut(QFocusEvent* event) {
  // Another window activated, or a list opened its popup: the control keeps
  // the focus of its form.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  if (form_.focused_ != this) return;
  form_.focused_ = nullptr;
  Fire(LostFocus);
}

bool Control::TakeFocusForPress(Qt::FocusReason reason) {
  if (!CanTakeFocus() || widget_ == nullptr || !widget_->isEnabled() || form_.focused_ == this) return true;
  std::weak_ptr<int> life = life_;
  QWidget* target = widget_->focusProxy() != nullptr ? widget_->focusProxy() : widget_.data();
  target->setFocus(reason);
  return !life.expired();
}

void Control::HandleMousePress(QMouseEvent* event, const std::function<void(QMouseEvent*)>& base) {
  if (!EventsEnabled()) return base(event);
  const unsigned epoch = detail::NestedLoopEpoch();
  const Qt::MouseButton button = event->button();
  const QPoint pos = event->position().toPoint();
  const std::int16_t shift = detail::ShiftState(event->modifiers());
  pressButton_ = button;
  pressEnd_ = PressEnd::None;

  const bool focusFirst = FocusBeforeMouseDown();
  if (focusFirst) {
    if (!TakeFocusForPress(Qt::MouseFocusReason)) return;
    // The LostFocus work of the box that was left may have disabled or
    // hidden this one; the press no longer reaches it.
    if (widget_ == nullptr || !widget_->isEnabled() || !widget_->isVisible()) {
      pressButton_ = Qt::NoButton;
      return;
    }
  }
  if (MouseDown &&
      !Fire(MouseDown, ButtonCode(button), shift, PixelsToTwipsX(pos.x()), PixelsToTwipsY(pos.y()))) {
    return;
  }
  if (!focusFirst && !TakeFocusForPress(Qt::MouseFocusReason)) return;
  const PressEnd end = pressEnd_;
  pressButton_ = Qt::NoButton;
  if (detail::NestedLoopEpoch() != epoch && !QGuiApplication::mouseButtons().testFlag(button)) {
    // A handler processed events and the button came up meanwhile: the
    // press is over, and the widget must not wait for its release. It is a
    // click only when the button came up over the control.
    if (end == PressEnd::Inside) OnPressCompletedEarly();
    return;
  }
  base(event);
}

void Control::HandleMouseRelease(QMouseEvent* event, const std::function<void(QMouseEvent*)>& base) {
  std::weak_ptr<int> life = life_;
  const QPoint pos = event->position().toPoint();
  if (pressButton_ != Qt::NoButton && event->button() == pressButton_) {
    pressEnd_ = widget_ != nullptr && widget_->rect().contains(pos) ? PressEnd::Inside : PressEnd::Outside;
  }
  base(event);
  if (life.expired() || !EventsEnabled() || !MouseUp) return;
  Fire(MouseUp, ButtonCode(event->button()), detail::ShiftState(event->modifiers()), PixelsToTwipsX(pos.x()),
       PixelsToTwipsY(pos.y()));
}

bool Control::HandleAccessKey() {
  if (!EventsEnabled()) return false;
  return OnAccessKey();
}

bool Control::AcceptsWheel() const {
  if (!WheelChangesValue()) return true;
  return HasFocus() && widget_ != nullptr && widget_->isActiveWindow();
}

}  // namespace corvimo::forms
