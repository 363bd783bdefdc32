#pragma once

#include "forms/control.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QWheelEvent>

#include <utility>

// The Qt widget under a control: a thin subclass of the Qt widget class that
// hands keyboard, focus and mouse input to its control, which raises the
// control's events and then lets the widget do its usual work. Used by the
// control implementations only.
namespace corvimo::forms::detail {

// The link from a widget back to its control, cut when the control goes
// first so that a widget deleted later raises nothing.
class WidgetLink {
 public:
  Control* Owner() const { return owner_; }
  void Detach() { owner_ = nullptr; }

 protected:
  explicit WidgetLink(Control* owner) : owner_(owner) {}
  virtual ~WidgetLink() = default;
  Control* owner_;
};

// Cuts the link of a widget that has one.
inline void DetachWidget(QWidget* widget) {
  if (auto* link = dynamic_cast<WidgetLink*>(widget)) link->Detach();
}

template <class Base>
class ControlWidget : public Base, public WidgetLink {
 public:
  template <class... A>
  explicit ControlWidget(Control* owner, A&&... args) : Base(std::forward<A>(args)...), WidgetLink(owner) {}

 protected:
  bool event(QEvent* event) override {
    // An access key ("&Next >") goes through the control, which moves the
    // focus before it presses. When several captions share the key, Qt's own
    // handling moves the focus among them.
    if (event->type() == QEvent::Shortcut && owner_ != nullptr &&
        !static_cast<QShortcutEvent*>(event)->isAmbiguous() && owner_->HandleAccessKey()) {
      return true;
    }
    return Base::event(event);
  }
  void wheelEvent(QWheelEvent* event) override {
    if (owner_ != nullptr && !owner_->AcceptsWheel()) {
      event->ignore();
      return;
    }
    Base::wheelEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (owner_ == nullptr) return Base::keyPressEvent(event);
    if (PassedUp(event)) return;
    owner_->HandleKeyPress(event, [this](QKeyEvent* e) { Base::keyPressEvent(e); });
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (owner_ == nullptr) return Base::keyReleaseEvent(event);
    if (PassedUp(event)) return;
    owner_->HandleKeyRelease(event, [this](QKeyEvent* e) { Base::keyReleaseEvent(e); });
  }
  void focusInEvent(QFocusEvent* event) override {
    Base::focusInEvent(event);
    if (owner_ != nullptr) owner_->HandleFocusIn(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    Base::focusOutEvent(event);
    if (owner_ != nullptr) owner_->HandleFocusOut(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (owner_ == nullptr) return Base::mousePressEvent(event);
    owner_->HandleMousePress(event, [this](QMouseEvent* e) { Base::mousePressEvent(e); });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (owner_ == nullptr) return Base::mouseReleaseEvent(event);
    owner_->HandleMouseRelease(event, [this](QMouseEvent* e) { Base::mouseReleaseEvent(e); });
  }

 private:
  // A key that the focused widget inside this one left unused comes up to
  // its containers. The control it belongs to has raised its events already:
  // a part of the same control (the edit box of a combo box) gets the key for
  // Qt's own handling, a container ignores it.
  bool PassedUp(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus == this || !this->isAncestorOf(focus)) return false;
    auto* link = dynamic_cast<WidgetLink*>(focus);
    if (link != nullptr && link->Owner() == owner_) {
      if (event->type() == QEvent::KeyPress) {
        Base::keyPressEvent(event);
      } else {
        Base::keyReleaseEvent(event);
      }
    } else {
      event->ignore();
    }
    return true;
  }
};

// A check box or option button whose whole control answers a click, not only
// its box and caption.
template <class Button>
class WholeAreaButton : public ControlWidget<Button> {
 public:
  using ControlWidget<Button>::ControlWidget;

 protected:
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

}  // namespace corvimo::forms::detail
