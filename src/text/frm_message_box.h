#pragma once

#include "forms/forms.h"
#include "text/message_icons.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace corvimo::touch {
class ScreenRes;
}

// The agent's message box: a title, an optional icon, the text, and one to
// three buttons with captions in the host's language. It sizes itself to the
// text (wrapping a text wider than the screen allows), centres itself, stays
// above the other windows and closes only through one of its buttons: Enter
// presses the default button, Esc the Cancel button where there is one.
//
// Callers use ShowMessage (message_box.h); the window is public for tests and
// for code that needs the box while it is open.
namespace corvimo::text {

class FrmMessageBox : public forms::Form {
 public:
  FrmMessageBox();
  ~FrmMessageBox() override;

  // Builds the box for the text, options and title, shows it modally and
  // returns the code of the button that closed it. bTouch gives the buttons
  // the touch sizes and the text the larger label font.
  std::int16_t Initialize(const QString& sText, std::int16_t iOptions, const QString& sTitle, bool bTouch);

  std::int16_t ReturnCode() const { return returnCode_; }
  void SetReturnCode(std::int16_t code) { returnCode_ = code; }

  // What the box was built with, for tests.
  int ButtonCount() const { return buttonCount_; }
  int DefaultButtonIndex() const { return defaultButton_; }
  bool HasIcon() const { return hasIcon_; }
  bool TouchMode() const { return touchMode_; }
  MessageIcon Icon() const { return icon_; }
  // Button i, 1 to ButtonCount (0 is the hidden template).
  forms::CommandButton* Button(int i) const { return cmdButton[i]; }
  forms::Label* MessageLabel() const { return lblMsg; }
  forms::PictureBox* IconBox() const { return picIcon; }

 protected:
  void OnLoad() override;
  void OnActivate() override;
  void OnQueryUnload(bool& cancel, forms::UnloadMode mode) override;

 private:
  void AddButtons(std::int16_t options);
  void AddButton(const QString& caption, std::int16_t code);
  void WidenButtonsForCaptions();
  void SetDefaultButton(std::int16_t options);
  void SetIcon(std::int16_t options);
  void SizeToText(const QString& text);
  void PlaceButtons();
  void CenterOnScreen();
  void OnButtonClick(int index);

  forms::Timer* Timer1;
  forms::PictureBox* picIcon;
  forms::ControlArray<forms::CommandButton> cmdButton{QStringLiteral("cmdButton")};
  forms::ImageList* imlIcons;
  forms::Label* lblMsg;

  std::int16_t buttonCount_ = 0;
  std::int16_t defaultButton_ = 1;
  std::int16_t returnCode_ = 0;
  bool hasIcon_ = false;
  bool touchMode_ = false;
  MessageIcon icon_ = MessageIcon::None;
  std::unique_ptr<touch::ScreenRes> scaling_;
};

}  // namespace corvimo::text
