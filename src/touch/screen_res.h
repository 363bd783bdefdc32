#pragma once

#include <cstdint>

namespace corvimo::forms {
class CommandButton;
class Control;
class Form;
}  // namespace corvimo::forms

// The sizes of text and buttons for one window, by the screen's resolution
// class: 640 pixels wide, 800 pixels wide, or anything else. In TouchScreen
// mode (the default after Initialize) the class's large sizes apply; without
// it the fixed desktop sizes. Each window creates its own object.
namespace corvimo::touch {

class ScreenRes {
 public:
  // Sets the object up for a screen of the given width in twips at the given
  // twips per pixel. Widths are 32-bit so that screens wider than 32767
  // twips can be described; they fall into the widest class. In that class
  // the host's context server ("Halvory.Application") is asked for the
  // contexts "Brevallo\Online" and "Brevallo\Offline"; when it has either,
  // titles and labels are drawn smaller. An error creating the server, or a
  // twips per pixel of 0, passes to the caller.
  void Initialize(std::int32_t screenWidthTwips, std::int32_t twipsPerPixel);

  std::int16_t ScreenWidthPix() const { return screenWidthPix_; }
  float SCALEFACTOR() const { return scaleFactor_; }
  // Extra stretch of the buttons; a value of 0 or less is stored as 1.
  float XAspect() const { return xAspect_; }
  void SetXAspect(float value) { xAspect_ = value > 0 ? value : 1.0f; }
  float YAspect() const { return yAspect_; }
  void SetYAspect(float value) { yAspect_ = value > 0 ? value : 1.0f; }
  bool TouchScreen() const { return touchScreen_; }
  void SetTouchScreen(bool value) { touchScreen_ = value; }

  // Font sizes in points.
  std::int16_t TitleFontSize() const { return touchScreen_ ? titleFontSize_ : kDesktopTitleFontSize; }
  std::int16_t LabelFontSize() const { return touchScreen_ ? labelFontSize_ : kDesktopLabelFontSize; }
  std::int16_t CmdButtonFontSize() const {
    return touchScreen_ ? cmdButtonFontSize_ : kDesktopButtonFontSize;
  }
  // Button sizes in twips.
  std::int16_t CmdButtonWidth() const;
  std::int16_t CmdButtonHeight() const;
  std::int16_t PicButtonWidth() const;
  std::int16_t PicButtonHeight() const;

  // Font size of one control = LabelFontSize.
  void SetLabel(forms::Control& control) const;
  // Font size, width and height of one button.
  void SetCommand(forms::CommandButton& button) const;
  // Every label, frame, text box, list, combo box, check box and option
  // button of the form gets LabelFontSize.
  void SetAllLabels(forms::Form& form) const;
  // Every command button of the form gets the button size and font size.
  void SetAllCommands(forms::Form& form) const;

  static constexpr std::int16_t kDesktopTitleFontSize = 10;
  static constexpr std::int16_t kDesktopLabelFontSize = 8;
  static constexpr std::int16_t kDesktopButtonFontSize = 8;
  static constexpr std::int16_t kDesktopButtonWidth = 1200;
  static constexpr std::int16_t kDesktopButtonHeight = 360;

 private:
  std::int16_t screenWidthPix_ = 0;
  float scaleFactor_ = 1.0f;
  float xAspect_ = 1.0f;
  float yAspect_ = 1.0f;
  std::int16_t titleFontSize_ = 18;
  std::int16_t labelFontSize_ = 10;
  std::int16_t cmdButtonFontSize_ = 8;
  std::int16_t baseCmdButtonWidth_ = 825;
  std::int16_t baseCmdButtonHeight_ = 540;
  std::int16_t basePicButtonWidth_ = 2400;
  std::int16_t basePicButtonHeight_ = 840;
  bool touchScreen_ = true;
};

}  // namespace corvimo::touch
