// A control and its widget: created and released, the widget set or
// replaced, and the properties every control shares (place, container,
// visibility, enabled, tab stop, tool tip, pointer, font, colours, focus).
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

// Rounds to the nearest pixel: 100 twips at 15 twips per pixel is 6.67, giving 7.
int ToPixels(int twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / twipsPerPixel));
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
  // The form's focus record must never point at a deleted control.
  if (form_.focused_ == this) form_.focused_ = nullptr;
  // Neither side of a naming may keep a control that is gone.
  for (Control* label : labels_) std::erase(label->labelled_, this);
  if (descriptionLabel_ != nullptr) std::erase(descriptionLabel_->labelled_, this);
  for (Control* named : labelled_) {
    std::erase(named->labels_, this);
    if (named->descriptionLabel_ == this) named->descriptionLabel_ = nullptr;
    // Renaming is skipped while the form itself is being destroyed.
    if (!form_.destroying_) named->UpdateAccessibleTexts();
  }
  // The widget's link back is cut before the widget is hidden or released, so nothing it receives
  // meanwhile reaches this control.
  DetachWidget();
  if (widget_ != nullptr && !form_.destroying_) {
    // An element unloaded on its own: its widget goes now, or after the
    // handlers of its form when one is running.
    widget_->hide();
    form_.dispatch_->Release(widget_.data());
  }
}

// Every handler runs through the shared wrapper, labelled with the form name, the control name and
// the index.
void Control::RunHandler(const std::function<void()>& run) {
  detail::RunHandler(form_.dispatch_, {form_.Name(), name_, index_}, run);
}

bool Control::EventsEnabled() const { return form_.EventsEnabled(); }

void Control::DetachWidget() {
  if (widget_ != nullptr) detail::DetachWidget(widget_.data());
}

QWidget* Control::ParentWidgetForNew() const {
  // Inside a container the widget goes into the container's child host; otherwise it goes onto the
  // form's widget.
  return container_ != nullptr ? container_->ChildHost() : form_.Widget();
}

void Control::SetWidget(QWidget* widget) {
  widget_ = widget;
  // ApplyAll gives the new widget every stored property, from geometry through to the accessible
  // names.
  ApplyAll();
}

void Control::ReplaceWidget(QWidget* widget) {
  QWidget* old = widget_.data();
  // Read before the old widget goes, so the focus can be handed to the new one at the end.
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
  // Left 1500 twips at 15 twips per pixel, inside a container whose child origin is (4, 20), lands
  // at x 104; negative sizes clamp to 0.
  widget_->setGeometry(origin.x() + ToPixels(bounds_.left, tppX), origin.y() + ToPixels(bounds_.top, tppY),
                       std::max(0, ToPixels(bounds_.width, tppX)),
                       std::max(0, ToPixels(bounds_.height, tppY)));
}

void Control::SetContainer(Control* container) {
  if (container == container_) return;
  form_.CheckContainer(container);
  // The walk up from the new container meets this control when it would hold itself: setting frame
  // A's container to picture B, which sits in A, meets A as B's container and raises.
  for (Control* c = container; c != nullptr; c = c->container_) {
    if (c == this)
      automation::Raise(automation::errc::InvalidProcedureCall, name_,
                        QStringLiteral("A control can't hold itself"));
  }
  container_ = container;
  if (widget_ != nullptr) {
    // Qt hides a reparented widget, so ApplyAll restores visibility along with the geometry
    // relative to the new container.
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
  // Same rule as in ApplyAll: Tab only, since click focus comes through HandleMousePress.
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
  // Without a widget or a font, the stored values are kept but never applied.
  if (widget_ == nullptr || !HasFont()) return;
  widget_->setFont(font_.ToQFont());
}

void Control::SetBackColor(OleColor color) {
  backColor_ = color;
  // The flag turns background filling on in ApplyColors and, in a button, replaces the style's
  // face colour.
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
  // The back colour covers all three groups, so a disabled control keeps it; the text colour
  // leaves Qt's disabled text look alone.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, back);
  }
  palette.setColor(QPalette::Active, QPalette::WindowText, ToQColor(foreColor_));
  palette.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(foreColor_));
  widget_->setPalette(palette);
  // Until a back colour is set, the widget paints no background of its own.
  widget_->setAutoFillBackground(backColorSet_);
}

void Control::CopyFrom(const Control& other) {
  tag_ = other.tag_;
  bounds_ = other.bounds_;
  // A copied element starts hidden whatever the model shows; code shows it by setting Visible.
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
  // Checked only while the form is shown: before that every widget reports not visible, and the
  // check would refuse each control.
  if (form_.Visible() && (!widget_->isVisible() || !widget_->isEnabled())) {
    automation::Raise(automation::errc::InvalidProcedureCall, name_,
                      QStringLiteral("Can't move the focus to a hidden or disabled control"));
  }
  // A widget with a focus proxy hands the focus to the proxy directly.
  QWidget* target = widget_->focusProxy() != nullptr ? widget_->focusProxy() : widget_.data();
  target->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const { return form_.focused_ == this; }

void Control::ZOrder(int position) {
  if (widget_ == nullptr) return;
  // Any position other than 0 sends the widget to the back.
  if (position == 0) {
    widget_->raise();
  } else {
    widget_->lower();
  }
}

void Control::Refresh() {
  if (widget_ != nullptr) widget_->update();
}

// The form's dispatch deletes the object later, so a running handler never has it deleted under
// it.
void Control::ReleaseObject(QObject* object) { form_.dispatch_->Release(object); }

}  // namespace corvimo::forms
