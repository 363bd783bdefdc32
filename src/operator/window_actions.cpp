/*
 * Carries out an operator's actions on the agent's own widgets: finding the active form, waiting
 * for a window to come to the front, clicking, typing and pressing keys, and reading panels and
 * message boxes. Every input goes through the input helpers to a real widget. Click aims at a
 * scroll area's viewport, and the typing helpers aim at a control's focus proxy. Enter depends on
 * PressKey: once the text is typed, Tab goes to whatever widget holds the focus by then. The
 * readers only look at controls and change nothing.
 */
#include "operator/window_actions.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

#include "forms/command_button.h"
#include "forms/event_loop.h"
#include "forms/label.h"
#include "forms/screen.h"
#include "operator/operator_input.h"

namespace corvimo::scripted {

namespace {

// The widget that takes the keys of a control (a combo box's line edit, for
// instance, is its focus proxy).
QWidget* KeyTarget(forms::Control* control) {
  // The caller has already checked that Widget() is not null. A combo box, for example, hands its
  // keys to its line edit.
  QWidget* widget = control->Widget();
  return widget->focusProxy() != nullptr ? widget->focusProxy() : widget;
}

}  // namespace

forms::Form* ActiveForm() { return forms::Screen::ActiveForm(); }

bool WaitForActive(forms::Form& form, int timeoutMs) {
  QWidget* widget = form.Widget();
  if (widget == nullptr) return false;
  // The window's widget is taken once, before the wait. The result is false when it has not become
  // the active window within timeoutMs.
  return forms::WaitUntil([widget] { return QApplication::activeWindow() == widget; }, timeoutMs);
}

bool Click(forms::Control* control) {
  if (control == nullptr || control->Widget() == nullptr) return false;
  // A box that scrolls takes the mouse in its viewport.
  QWidget* target = control->Widget();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  input::Click(target);
  return true;
}

bool Type(forms::Control* control, const QString& text) {
  if (control == nullptr || control->Widget() == nullptr) return false;
  // The focus comes first, so the key events reach a widget that is ready to edit.
  control->SetFocus();
  input::KeyClicks(KeyTarget(control), text);
  return true;
}

bool Enter(forms::Control* control, const QString& text) {
  if (control == nullptr || control->Widget() == nullptr) return false;
  control->SetFocus();
  QWidget* target = KeyTarget(control);
  // With the caret at the start, Shift+End selects the whole single-line text, so the first typed
  // key replaces it: "12.5" becomes "7" when "7" is typed.
  input::KeyClick(target, Qt::Key_Home);
  input::KeyClick(target, Qt::Key_End, Qt::ShiftModifier);
  input::KeyClicks(target, text);
  // The box may be gone once its handlers have run; Tab goes where the
  // focus is now.
  return PressKey(Qt::Key_Tab);
}

bool PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  // With no focused widget, the key goes to the active window; with neither, nothing is sent.
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return false;
  input::KeyClick(target, key, modifiers);
  return true;
}

int VisiblePanel(const forms::Form& form, const QString& arrayName) {
  // Indexes are tried from 0 until FindControl finds none, so a gap ends the search. Panels 0, 1
  // and 2 with only 1 visible give 1.
  for (int i = 0;; ++i) {
    forms::Control* panel = form.FindControl(arrayName, i);
    if (panel == nullptr) return -1;
    if (panel->Visible()) return i;
  }
}

bool Usable(const forms::Control* control) {
  return control != nullptr && control->Widget() != nullptr && control->Visible() && control->Enabled();
}

QString DescribeMessageBox(const forms::Form& box) {
  QStringList lines;
  // Text comes only from an "lblMsg" that is a Label. Each line is trimmed and blank lines are
  // dropped.
  if (const auto* label = dynamic_cast<const forms::Label*>(box.FindControl(QStringLiteral("lblMsg")))) {
    for (const QString& line : forms::ShownCaption(label->Caption()).split(QLatin1Char('\n'))) {
      if (!line.trimmed().isEmpty()) lines << line.trimmed();
    }
  }
  QString description = box.Caption().isEmpty() ? QString() : QStringLiteral("\"%1\": ").arg(box.Caption());
  description += lines.join(QLatin1Char(' '));
  // Button 0 is the hidden template the others are copied from.
  for (int i = 1;; ++i) {
    const auto* button =
        dynamic_cast<const forms::CommandButton*>(box.FindControl(QStringLiteral("cmdButton"), i));
    // The first missing index ends the list, and hidden buttons are skipped. Title "Bolt Circle",
    // text "Line one\n\n line two" and visible "Yes" and "No" give "Bolt Circle": Line one line
    // two [Yes] [No].
    if (button == nullptr) break;
    if (button->Visible()) description += QStringLiteral(" [%1]").arg(forms::ShownCaption(button->Caption()));
  }
  return description;
}

}  // namespace corvimo::scripted
