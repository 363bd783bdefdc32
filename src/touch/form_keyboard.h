#pragma once

#include "automation/dispatch.h"
#include "forms/forms.h"

#include <QString>

#include <cstdint>

// The on-screen keyboard of touch-screen hosts: a text box and 52 keys (46
// character keys in four rows as on a US keyboard, two Shift keys, Cancel,
// Space, Delete and Enter). A caller creates one per request:
//
//   auto keyboard = std::make_shared<touch::FormKeyboard>();
//   box->SetText(keyboard->InputString(prompt, box->Text()));
//
// Keys always add at the end of the text. Shift stays on until a Shift key is
// pressed again. The text box also takes a physical keyboard; Enter and Esc
// work as the Enter and Cancel keys.
//
// As an automation object the keyboard answers InputString (prompt, default)
// and Language (let).
namespace corvimo::touch {

class FormKeyboard : public forms::Form, public automation::DispatchObject<FormKeyboard> {
 public:
  FormKeyboard();
  ~FormKeyboard() override;

  // Shows the keyboard modally with the default in the box; returns the text
  // after Enter (an empty text included), the default after Cancel or when
  // code unloads the window.
  QString InputString(const QString& prompt, const QString& defaultText);

  // The host's language. Stored only: the keys are the same in every
  // language.
  void SetLanguage(std::int32_t language) { language_ = language; }
  std::int32_t Language() const { return language_; }

  bool ShiftOn() const { return shift_; }
  // The key whose Tag is tag (the first one for "SHIFT"); nullptr when none.
  forms::CommandButton* Key(const QString& tag) const;
  int KeyCount() const { return keyCount_; }
  int KeyWidth() const { return keyWidth_; }
  int KeyHeight() const { return keyHeight_; }

  static const automation::MemberTable<FormKeyboard>& Members();

 protected:
  void OnLoad() override;
  void OnActivate() override;
  void OnQueryUnload(bool& cancel, forms::UnloadMode mode) override;

 private:
  void LayOut();
  forms::CommandButton* AddKey(const QString& tag, const QString& caption, int left, int top, int width);
  void OnKeyClick(int index);
  void ShowPrompt();
  void FitCaptions();
  void ShowShift();
  void Type(QChar character);
  void ReturnToText();

  forms::Label* lblPrompt;
  forms::TextBox* txtValue;
  forms::ControlArray<forms::CommandButton> cmdKey{QStringLiteral("cmdKey")};

  std::int16_t keyCount_ = 0;
  int keyWidth_ = 0;
  int keyHeight_ = 0;
  int rowPitch_ = 0;
  int keysTop_ = 0;
  int rowLeft_[5] = {};
  bool shift_ = false;
  int shiftKeys_[2] = {-1, -1};

  QString prompt_;
  QString default_;
  QString result_;
  bool cancelled_ = false;
  std::int32_t language_ = 0;
};

}  // namespace corvimo::touch
