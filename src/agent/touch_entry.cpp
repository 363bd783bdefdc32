// Entry on a touch screen: the keypad and the keyboard that a tap on one of
// the wizard's boxes opens, whose answer goes into the box.
#include "agent/measure.h"

#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"

namespace corvimo::agent {

using automation::ObjectRef;
using automation::Variant;

void Measure::TouchKeyPad(const QString& sPrompt, const ObjectRef& ctrl) {
  if (!touch_) return;
  try {
    if (automation::Get(ctrl, QStringLiteral("Locked")).ToBool()) return;
    const Variant current = automation::Get(ctrl, QStringLiteral("Text"));
    auto keypad = std::make_shared<touch::FormKeypad>();
    keypadForm_ = keypad;
    const double value = keypad->GetDouble(sPrompt, current);
    keypadForm_.reset();
    // A keypad closed by Terminate answers for nobody.
    if (terminated_) return;
    automation::Let(ctrl, QStringLiteral("Text"), Variant(value));
  } catch (...) {
    // The box may be gone (the wizard was released while the keypad was
    // open); a keypad request never fails its caller.
  }
  keypadForm_.reset();
}

void Measure::TouchKeyboard(const QString& sPrompt, const ObjectRef& ctrl) {
  if (!touch_) return;
  try {
    if (automation::Get(ctrl, QStringLiteral("Locked")).ToBool()) return;
    const QString current = automation::Get(ctrl, QStringLiteral("Text")).ToString();
    auto keyboard = std::make_shared<touch::FormKeyboard>();
    keyboardForm_ = keyboard;
    const QString value = keyboard->InputString(sPrompt, current);
    keyboardForm_.reset();
    if (terminated_) return;
    automation::Let(ctrl, QStringLiteral("Text"), Variant(value));
  } catch (...) {
  }
  keyboardForm_.reset();
}

}  // namespace corvimo::agent
