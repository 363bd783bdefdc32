/*
 * Checks font sizes and turns the stored face, size, bold and italic into a QFont.
 */
#include "forms/font_state.h"

#include "automation/error.h"

namespace corvimo::forms {

void FontState::SetSize(double points, const QString& source) {
  if (points <= 0)
    automation::Raise(automation::errc::InvalidProcedureCall, source, QStringLiteral("Invalid font size"));
  size = points;
}

QFont FontState::ToQFont() const {
  QFont font(name);
  // setPointSizeF keeps fractional sizes such as 8.25.
  font.setPointSizeF(size);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace corvimo::forms
