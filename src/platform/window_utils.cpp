/*
 * Shared window helpers built on the forms layer. ApplyGuiFont walks a form's controls and is the
 * only helper that depends on the user locale.
 */
#include "platform/window_utils.h"

#include "forms/colors.h"
#include "forms/control.h"
#include "forms/form.h"
#include "forms/gui_font.h"
#include "forms/screen.h"
#include "forms/text_box.h"
#include "sys/locale.h"

#include <exception>

namespace corvimo::platform {
namespace {

bool IsEastAsianLocale(long lcid) { return lcid == 1028 || lcid == 1041 || lcid == 1042 || lcid == 2052; }

}  // namespace

void ApplyGuiFont(forms::Form& form) {
  const QString face = forms::GuiFontFace();
  form.SetFontName(face);
  const bool eastAsian = IsEastAsianLocale(sys::UserDefaultLcid());
  for (forms::Control* control : form.Controls()) {
    if (!control->HasFont()) continue;
    try {
      // Bold, italic and size are captured before the face is set and written back after it.
      const bool bold = control->FontBold();
      const bool italic = control->FontItalic();
      double size = control->FontSize();
      control->SetFontName(face);
      control->SetFontBold(bold);
      control->SetFontItalic(italic);
      // Example: 8.5 points becomes 9 in an East-Asian locale; elsewhere 7.5 becomes 8 and 8.5
      // stays.
      if (eastAsian) {
        if (size < 9) size = 9;
      } else if (size <= 8) {
        size = 8;
      }
      control->SetFontSize(size);
    } catch (const std::exception&) {
      // A control that refuses a font keeps the one it has.
    }
  }
}

void EnableControl(forms::Control* control, bool enabled) {
  if (control == nullptr) return;
  control->SetEnabled(enabled);
  // The background follows the enabled state, so a disabled field looks like a button face.
  control->SetBackColor(enabled ? forms::kSysColorWindow : forms::kSysColorButtonFace);
}

void SelectText(forms::TextBox& box, bool selectAll) {
  box.SetSelStart(0);
  box.SetSelLength(selectAll ? static_cast<int>(box.Text().size()) : 0);
}

void CenterForm(forms::Form& form) {
  // Half of the spare width and height by integer division, in the units that Screen and Form both
  // report.
  form.Move((forms::Screen::Width() - form.Width()) / 2, (forms::Screen::Height() - form.Height()) / 2);
}

}  // namespace corvimo::platform
