/*
 * Derives a window's font sizes and button sizes from the screen's width in pixels. Initialize
 * picks one of three width classes, stores that class's font sizes, scales the base button sizes
 * by the class's factor and turns touch mode on. The accessors then apply the aspect stretch in
 * touch mode, or return the desktop constants otherwise. SetAllLabels and SetAllCommands walk a
 * form's controls and push these sizes onto them, so they give the class sizes only after
 * Initialize.
 */
#include "touch/screen_res.h"

#include "automation/class_registry.h"
#include "automation/dispatch.h"
#include "automation/error.h"
#include "automation/variant.h"
#include "forms/command_button.h"
#include "forms/control.h"
#include "forms/form.h"

namespace corvimo::touch {
namespace {

constexpr const char* kSource = "ScreenRes.Initialize";

// A number made whole (half to even) into 16 bits, as the sizes are kept.
std::int16_t Whole(double value) { return automation::Variant(value).ToInteger(); }

// True when the call gave back an object.
bool IsObject(const automation::Variant& value) { return value.IsObject() && value.ToObject() != nullptr; }

// The light edition of the host runs in one of two named contexts; there the
// widest screens keep smaller titles and labels.
bool HostHasLightContext() {
  const automation::ObjectRef server = automation::CreateObject(QStringLiteral("Halvory.Application"));
  automation::Variant context =
      automation::Call(server, QStringLiteral("GetContext"), {QStringLiteral("Brevallo\\Online")});
  // The second context is asked for only when the first call gives back no object.
  if (!IsObject(context)) {
    context = automation::Call(server, QStringLiteral("GetContext"), {QStringLiteral("Brevallo\\Offline")});
  }
  return IsObject(context);
}

}  // namespace

void ScreenRes::Initialize(std::int32_t screenWidthTwips, std::int32_t twipsPerPixel) {
  // Checked before the division below, which would otherwise divide by zero.
  if (twipsPerPixel == 0)
    automation::Raise(11, QString::fromLatin1(kSource), QStringLiteral("Division by zero"));
  // Twips to pixels, made whole: 12000 twips at 15 per pixel gives 800. Only exactly 640 or 800
  // pick those classes; 799 or 1024 fall into the widest.
  screenWidthPix_ = Whole(static_cast<double>(screenWidthTwips) / twipsPerPixel);
  xAspect_ = 1.0f;
  yAspect_ = 1.0f;
  if (screenWidthPix_ == 640) {
    scaleFactor_ = 1.0f;
    cmdButtonFontSize_ = 8;
    titleFontSize_ = 18;
    labelFontSize_ = 10;
  } else if (screenWidthPix_ == 800) {
    scaleFactor_ = 1.25f;
    cmdButtonFontSize_ = 12;
    titleFontSize_ = 22;
    labelFontSize_ = 10;
  } else {
    scaleFactor_ = 1.6f;
    cmdButtonFontSize_ = 14;
    titleFontSize_ = 28;
    labelFontSize_ = 12;
    if (HostHasLightContext()) {
      titleFontSize_ = 22;
      labelFontSize_ = 10;
    }
  }
  // Base sizes in twips times the class factor; in the widest class 825 by 540 becomes 1320 by
  // 864.
  basePicButtonHeight_ = Whole(840 * static_cast<double>(scaleFactor_));
  basePicButtonWidth_ = Whole(2400 * static_cast<double>(scaleFactor_));
  baseCmdButtonHeight_ = Whole(540 * static_cast<double>(scaleFactor_));
  baseCmdButtonWidth_ = Whole(825 * static_cast<double>(scaleFactor_));
  // Set last, so touch mode is on after every Initialize; a caller wanting desktop sizes turns it
  // off afterwards.
  touchScreen_ = true;
}

// Command buttons take the aspect only in touch mode; the picture buttons below take it in either
// mode.
std::int16_t ScreenRes::CmdButtonWidth() const {
  return touchScreen_ ? Whole(baseCmdButtonWidth_ * static_cast<double>(xAspect_)) : kDesktopButtonWidth;
}

std::int16_t ScreenRes::CmdButtonHeight() const {
  return touchScreen_ ? Whole(baseCmdButtonHeight_ * static_cast<double>(yAspect_)) : kDesktopButtonHeight;
}

std::int16_t ScreenRes::PicButtonWidth() const {
  return Whole(basePicButtonWidth_ * static_cast<double>(xAspect_));
}

std::int16_t ScreenRes::PicButtonHeight() const {
  return Whole(basePicButtonHeight_ * static_cast<double>(yAspect_));
}

void ScreenRes::SetLabel(forms::Control& control) const { control.SetFontSize(LabelFontSize()); }

void ScreenRes::SetCommand(forms::CommandButton& button) const {
  button.SetFontSize(CmdButtonFontSize());
  button.SetWidth(CmdButtonWidth());
  button.SetHeight(CmdButtonHeight());
}

void ScreenRes::SetAllLabels(forms::Form& form) const {
  for (forms::Control* control : form.Controls()) {
    switch (control->Kind()) {
      case forms::ControlKind::Label:
      case forms::ControlKind::Frame:
      case forms::ControlKind::TextBox:
      case forms::ControlKind::ComboBox:
      case forms::ControlKind::CheckBox:
      case forms::ControlKind::OptionButton:
        SetLabel(*control);
        break;
      default:
        break;
    }
  }
}

void ScreenRes::SetAllCommands(forms::Form& form) const {
  for (forms::Control* control : form.Controls()) {
    if (control->Kind() == forms::ControlKind::CommandButton)
      SetCommand(static_cast<forms::CommandButton&>(*control));
  }
}

}  // namespace corvimo::touch
