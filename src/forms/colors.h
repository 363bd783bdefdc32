#pragma once

#include <QColor>

#include <cstdint>

// Colours as the windows give them: 0x00BBGGRR for a plain colour (so red is
// 255), or a reference to a colour of the user's scheme (0x80000000 plus the
// index of the system colour), which follows the scheme when it changes.
namespace corvimo::forms {

using OleColor = std::uint32_t;

inline constexpr OleColor Rgb(int red, int green, int blue) {
  return static_cast<OleColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

inline constexpr OleColor kColorBlack = 0x000000;
inline constexpr OleColor kColorRed = 0x0000FF;
inline constexpr OleColor kColorWhite = 0xFFFFFF;

// References to the colours of the user's scheme.
inline constexpr OleColor kSysColorScrollBar = 0x80000000;
inline constexpr OleColor kSysColorDesktop = 0x80000001;
inline constexpr OleColor kSysColorActiveCaption = 0x80000002;
inline constexpr OleColor kSysColorInactiveCaption = 0x80000003;
inline constexpr OleColor kSysColorMenu = 0x80000004;
inline constexpr OleColor kSysColorWindow = 0x80000005;  // background of entry fields
inline constexpr OleColor kSysColorWindowFrame = 0x80000006;
inline constexpr OleColor kSysColorMenuText = 0x80000007;
inline constexpr OleColor kSysColorWindowText = 0x80000008;
inline constexpr OleColor kSysColorCaptionText = 0x80000009;
inline constexpr OleColor kSysColorHighlight = 0x8000000D;
inline constexpr OleColor kSysColorHighlightText = 0x8000000E;
inline constexpr OleColor kSysColorButtonFace = 0x8000000F;  // dialogs and buttons
inline constexpr OleColor kSysColorButtonShadow = 0x80000010;
inline constexpr OleColor kSysColorGrayText = 0x80000011;
inline constexpr OleColor kSysColorButtonText = 0x80000012;
inline constexpr OleColor kSysColorButtonHighlight = 0x80000014;
inline constexpr OleColor kSysColor3DDarkShadow = 0x80000015;
inline constexpr OleColor kSysColor3DLight = 0x80000016;
inline constexpr OleColor kSysColorInfoText = 0x80000017;
inline constexpr OleColor kSysColorInfoBackground = 0x80000018;

inline constexpr bool IsSystemColor(OleColor color) { return (color & 0x80000000u) != 0; }

// The colour to paint: a plain colour as it is, a scheme colour from the
// application's palette.
QColor ToQColor(OleColor color);

// A plain colour from a painted one (alpha dropped).
OleColor FromQColor(const QColor& color);

}  // namespace corvimo::forms
