#include "forms/colors.h"

#include <QApplication>
#include <QPalette>

namespace corvimo::forms {
namespace {

// Which palette role stands for each colour of the scheme.
QPalette::ColorRole RoleOf(OleColor color) {
  switch (color & 0xFF) {
    case 0x00:
      return QPalette::Mid;  // scroll bar
    case 0x01:
      return QPalette::Shadow;  // desktop
    case 0x02:
      return QPalette::Highlight;  // active caption
    case 0x03:
      return QPalette::Mid;  // inactive caption
    case 0x04:
      return QPalette::Window;  // menu
    case 0x05:
      return QPalette::Base;  // window background
    case 0x06:
      return QPalette::Shadow;  // window frame
    case 0x07:
      return QPalette::WindowText;  // menu text
    case 0x08:
      return QPalette::Text;  // window text
    case 0x09:
      return QPalette::HighlightedText;  // caption text
    case 0x0D:
      return QPalette::Highlight;
    case 0x0E:
      return QPalette::HighlightedText;
    case 0x0F:
      return QPalette::Button;  // button face
    case 0x10:
      return QPalette::Dark;  // button shadow
    case 0x11:
      return QPalette::PlaceholderText;
    case 0x12:
      return QPalette::ButtonText;
    case 0x14:
      return QPalette::Light;  // button highlight
    case 0x15:
      return QPalette::Shadow;
    case 0x16:
      return QPalette::Midlight;  // light edge of 3-D elements
    case 0x17:
      return QPalette::ToolTipText;
    case 0x18:
      return QPalette::ToolTipBase;
    default:
      return QPalette::Window;
  }
}

}  // namespace

QColor ToQColor(OleColor color) {
  if (IsSystemColor(color)) {
    const QPalette palette = QGuiApplication::instance() != nullptr ? QApplication::palette() : QPalette();
    return palette.color(QPalette::Active, RoleOf(color));
  }
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

OleColor FromQColor(const QColor& color) { return Rgb(color.red(), color.green(), color.blue()); }

}  // namespace corvimo::forms
