#pragma once

#include "automation/dispatch.h"
#include "automation/variant.h"
#include "forms/forms.h"

#include <QString>

#include <cstdint>

// The on-screen numeric keypad of touch-screen hosts. A caller creates one per
// request, asks it for a number with a prompt and the entry box's text as the
// default, and writes the number back into the box:
//
//   auto keypad = std::make_shared<touch::FormKeypad>();
//   box->SetText(QString::number(keypad->GetDouble(prompt, box->Text())));
//
// The request shows the keypad modally and returns when the operator presses
// Enter (the number typed, 0 when nothing is) or Cancel (the default). Typing
// starts from the default. The decimal key shows the user's decimal separator.
//
// As an automation object the keypad answers GetDouble, GetUnsignedDouble,
// GetLong, GetUnsignedLong (prompt, optional default) and Secure (get, let).
namespace corvimo::touch {

class FormKeypad : public forms::Form, public automation::DispatchObject<FormKeypad> {
 public:
  FormKeypad();
  ~FormKeypad() override;

  // A number with a decimal key and a sign key.
  double GetDouble(const QString& prompt,
                   const automation::Variant& vDefault = automation::Variant::Missing());
  // No sign key.
  double GetUnsignedDouble(const QString& prompt,
                           const automation::Variant& vDefault = automation::Variant::Missing());
  // No decimal key; the number is rounded half to even, and one outside 32
  // bits gives 0.
  std::int32_t GetLong(const QString& prompt,
                       const automation::Variant& vDefault = automation::Variant::Missing());
  // No decimal key and no sign key.
  std::int32_t GetUnsignedLong(const QString& prompt,
                               const automation::Variant& vDefault = automation::Variant::Missing());

  // Shows the number as "*", one for each character typed.
  bool Secure() const { return secure_; }
  void SetSecure(bool secure) { secure_ = secure; }

  // The number as typed so far.
  const QString& Value() const { return value_; }

  static const automation::MemberTable<FormKeypad>& Members();

 protected:
  void OnLoad() override;
  void OnQueryUnload(bool& cancel, forms::UnloadMode mode) override;

 private:
  // Runs one request; returns the text typed, or the default after Cancel.
  QString Request(const QString& prompt, const automation::Variant& vDefault, bool noPeriod, bool noSign);
  void LayOut();
  void ShowPrompt(const QString& prompt);
  void ShowValue();

  void PressDigit(int digit);
  void PressPeriod();
  void PressSign();
  void PressDelete();
  void PressClear();
  void PressEnter();
  void PressCancel();

  forms::Label* lblPrompt;
  forms::PictureBox* picNumber;
  forms::Label* lblNumber;
  forms::CommandButton* cmdDigit[10];
  forms::CommandButton* cmdPeriod;
  forms::CommandButton* cmdSign;
  forms::CommandButton* cmdClear;
  forms::CommandButton* cmdDel;
  forms::CommandButton* cmdEnter;
  forms::CommandButton* cmdCancel;

  QString value_;
  QString savedDefault_;
  bool noPeriod_ = false;
  bool noSign_ = false;
  bool secure_ = false;
};

// Text to a number as the keypad hands it back: the user's decimal separator,
// 0 for a text that is not a number.
double KeypadTextToDouble(const QString& text);
// The same rounded half to even into 32 bits; 0 when it does not fit.
std::int32_t KeypadTextToLong(const QString& text);

}  // namespace corvimo::touch
