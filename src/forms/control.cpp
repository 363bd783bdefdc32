#include "forms/control.h"

#include "automation/error.h"
#include "forms/accessibility.h"
#include "forms/control_widget.h"
#include "forms/dispatch_scope.h"
#include "forms/event_loop.h"
#include "forms/form.h"
#include "forms/key_codes.h"
#include "forms/pointer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace corvimo::forms {
namespace {

int ToPixels(int twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / twipsPerPixel));
}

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

Control::Control(const ControlSite& site, ControlKind kind)
    : form_(site.form),
      kind_(kind),
      name_(site.name),
      index_(site.index),
      container_(site.container),
      font_(site.form.font_) {}

Control::~Control() {
  if (form_.focused_ == this) form_.focused_ = nullptr;
  // Neither side of a naming may keep a control that is gone.
  for (Control* label : labels_) std::erase(label->labelled_, this);
  if (descriptionLabel_ != nullptr) std::erase(descriptionLabel_->labelled_, this);
  for (Control* named : labelled_) {
    std::erase(named->labels_, this);
    if (named->descriptionLabel_ == this) named->descriptionLabel_ = nullptr;
    if (!form_.destroying_) named->UpdateAccessibleTexts();
  }
  DetachWidget();
  if (widget_ != nullptr && !form_.destroying_) {
    // An element unloaded on its own: its widget goes now, or after the
    // handlers of its form when one is running.
    widget_->hide();
    form_.dispatch_->Release(widget_.data());
  }
}

void Control::RunHandler(const std::function<void()>& run) {
  detail::RunHandler(form_.dispatch_, {form_.Name(), name_, index_}, run);
}

bool Control::EventsEnabled() const { return form_.EventsEnabled(); }

void Control::DetachWidget() {
  if (widget_ != nullptr) detail::DetachWidget(widget_.data());
}

QWidget* Control::ParentWidgetForNew() const {
  return container_ != nullptr ? container_->ChildHost() : form_.Widget();
}

void Control::SetWidget(QWidget* widget) {
  widget_ = widget;
  ApplyAll();
}

void Control::ReplaceWidget(QWidget* widget) {
  QWidget* old = widget_.data();
  const bool hadFocus = form_.focused_ == this;
  if (old != nullptr) {
    detail::DetachWidget(old);
    old->hide();
    form_.dispatch_->Release(old);
  }
  widget_ = widget;
  ApplyAll();
  if (hadFocus && widget_ != nullptr) widget_->setFocus(Qt::OtherFocusReason);
}

void Control::ApplyAll() {
  if (widget_ == nullptr) return;
  ApplyGeometry();
  ApplyFont();
  ApplyColors();
  widget_->setEnabled(enabled_);
  widget_->setToolTip(toolTip_);
  if (pointer_ == PointerShape::Default) {
    widget_->unsetCursor();
  } else {
    widget_->setCursor(CursorFor(pointer_));
  }
  // A click gives the focus through HandleMousePress, after MouseDown has
  // run, so Qt's own click focus stays off.
  widget_->setFocusPolicy(CanTakeFocus() && tabStop_ ? Qt::TabFocus : Qt::NoFocus);
  widget_->setVisible(visible_);
  UpdateAccessibleTexts();
}

void Control::SetLabels(std::vector<Control*> labels) {
  for (Control* label : labels_) {
    if (label != descriptionLabel_) std::erase(label->labelled_, this);
  }
  labels_ = std::move(labels);
  for (Control* label : labels_) {
    if (std::find(label->labelled_.begin(), label->labelled_.end(), this) == label->labelled_.end())
      label->labelled_.push_back(this);
  }
  UpdateAccessibleTexts();
}

void Control::SetDescriptionLabel(Control* label) {
  if (descriptionLabel_ != nullptr &&
      std::find(labels_.begin(), labels_.end(), descriptionLabel_) == labels_.end()) {
    std::erase(descriptionLabel_->labelled_, this);
  }
  descriptionLabel_ = label;
  if (label != nullptr &&
      std::find(label->labelled_.begin(), label->labelled_.end(), this) == label->labelled_.end()) {
    label->labelled_.push_back(this);
  }
  UpdateAccessibleTexts();
}

void Control::ShownTextChanged() {
  // A copy: naming a control never changes who labels whom, but a control
  // may label itself (a title that is its own caption).
  const std::vector<Control*> named = labelled_;
  for (Control* control : named) control->UpdateAccessibleTexts();
}

void Control::UpdateAccessibleTexts() {
  if (widget_ == nullptr) return;
  QStringList parts;
  for (const Control* label : labels_) {
    // A label's closing colon ("X:") is punctuation, not part of the name.
    QString text = detail::AccessibleText(label->ShownText());
    if (text.endsWith(u':')) text = text.chopped(1).trimmed();
    if (!text.isEmpty()) parts << text;
  }
  const QString name = parts.isEmpty() ? OwnAccessibleName() : parts.join(u' ');
  const QString description =
      descriptionLabel_ != nullptr ? detail::AccessibleText(descriptionLabel_->ShownText()) : QString();
  ApplyAccessibleTexts(name, description);
}

void Control::ApplyAccessibleTexts(const QString& name, const QString& description) {
  // Set only on a change: each setting tells assistive technology that the
  // name changed.
  if (widget_->accessibleName() != name) widget_->setAccessibleName(name);
  if (widget_->accessibleDescription() != description) widget_->setAccessibleDescription(description);
}

QPoint Control::PixelOriginInParent() const {
  return container_ != nullptr ? container_->ChildOrigin() : QPoint();
}

void Control::Move(int left, int top, int width, int height) {
  bounds_ = {left, top, width, height};
  ApplyGeometry();
}

void Control::ApplyGeometry() {
  if (widget_ == nullptr) return;
  const int tppX = Screen::TwipsPerPixelX();
  const int tppY = Screen::TwipsPerPixelY();
  const QPoint origin = PixelOriginInParent();
  widget_->setGeometry(origin.x() + ToPixels(bounds_.left, tppX), origin.y() + ToPixels(bounds_.top, tppY),
                       std::max(0, ToPixels(bounds_.width, tppX)),
                       std::max(0, ToPixels(bounds_.height, tppY)));
}

void Control::SetContainer(Control* container) {
  if (container == container_) return;
  form_.CheckContainer(container);
  for (Control* c = container; c != nullptr; c = c->container_) {
    if (c == this)
      automation::Raise(automation::errc::InvalidProcedureCall, name_,
                        QStringLiteral("A control can't hold itself"));
  }
  container_ = container;
  if (widget_ != nullptr) {
    widget_->setParent(ParentWidgetForNew());
    ApplyAll();
  }
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  if (widget_ != nullptr) widget_->setVisible(visible);
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (widget_ != nullptr) widget_->setEnabled(enabled);
}

void Control::SetTabStop(bool tabStop) {
  tabStop_ = tabStop;
  if (widget_ != nullptr) widget_->setFocusPolicy(CanTakeFocus() && tabStop_ ? Qt::TabFocus : Qt::NoFocus);
}

void Control::SetToolTipText(const QString& text) {
  toolTip_ = text;
  if (widget_ != nullptr) widget_->setToolTip(text);
  UpdateAccessibleTexts();
}

void Control::SetMousePointer(PointerShape shape) {
  pointer_ = shape;
  if (widget_ == nullptr) return;
  if (shape == PointerShape::Default) {
    widget_->unsetCursor();
  } else {
    widget_->setCursor(CursorFor(shape));
  }
}

void Control::SetFontName(const QString& name) {
  font_.name = name;
  ApplyFont();
}
void Control::SetFontSize(double points) {
  font_.SetSize(points, name_);
  ApplyFont();
}
void Control::SetFontBold(bool bold) {
  font_.bold = bold;
  ApplyFont();
}
void Control::SetFontItalic(bool italic) {
  font_.italic = italic;
  ApplyFont();
}

void Control::ApplyFont() {
  if (widget_ == nullptr || !HasFont()) return;
  widget_->setFont(font_.ToQFont());
}

void Control::SetBackColor(OleColor color) {
  backColor_ = color;
  backColorSet_ = true;
  ApplyColors();
}

void Control::SetForeColor(OleColor color) {
  foreColor_ = color;
  ApplyColors();
}

void Control::ApplyColors() {
  if (widget_ == nullptr) return;
  QPalette palette = widget_->palette();
  const QColor back = ToQColor(backColor_);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, back);
  }
  palette.setColor(QPalette::Active, QPalette::WindowText, ToQColor(foreColor_));
  palette.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(foreColor_));
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(backColorSet_);
}

void Control::CopyFrom(const Control& other) {
  tag_ = other.tag_;
  bounds_ = other.bounds_;
  visible_ = false;
  enabled_ = other.enabled_;
  tabStop_ = other.tabStop_;
  toolTip_ = other.toolTip_;
  pointer_ = other.pointer_;
  font_ = other.font_;
  backColor_ = other.backColor_;
  foreColor_ = other.foreColor_;
  backColorSet_ = other.backColorSet_;
  ApplyAll();
}

void Control::SetFocus() {
  if (widget_ == nullptr) {
    automation::Raise(automation::errc::InvalidProcedureCall, name_,
                      QStringLiteral("This control can't take the focus"));
  }
  if (form_.Visible() && (!widget_->isVisible() || !widget_->isEnabled())) {
    automation::Raise(automation::errc::InvalidProcedureCall, name_,
                      QStringLiteral("Can't move the focus to a hidden or disabled control"));
  }
  QWidget* target = widget_->focusProxy() != nullptr ? widget_->focusProxy() : widget_.data();
  target->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const { return form_.focused_ == this; }

void Control::ZOrder(int position) {
  if (widget_ == nullptr) return;
  if (position == 0) {
    widget_->raise();
  } else {
    widget_->lower();
  }
}

void Control::Refresh() {
  if (widget_ != nullptr) widget_->update();
}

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

void Control::ReleaseObject(QObject* object) { form_.dispatch_->Release(object); }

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
