/*
 * Answers screen size and twips per pixel from Qt's primary screen, or from a test override that
 * replaces both while active, and converts between twips and pixels with them. It also keeps the
 * application-wide pointer shape and mirrors it onto Qt's override-cursor stack.
 */
#include "forms/screen.h"

#include "forms/pointer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace corvimo::forms {
namespace {

// Inactive by default; ResetForTesting returns to this.
struct ScreenOverride {
  bool active = false;
  int widthPixels = 0;
  int heightPixels = 0;
  int twipsPerPixel = 15;
};

ScreenOverride g_override;
// Last shape set, starting at Default.
PointerShape g_screenPointer = PointerShape::Default;

QScreen* Primary() { return QGuiApplication::primaryScreen(); }

// 1440 twips to the inch: 96 dpi gives 15, 120 gives 12 and 144 gives 10; a dpi of zero or below
// falls back to 15.
int TwipsPerPixelFromDpi(double dpi) {
  if (dpi <= 0) return 15;
  const int tpp = static_cast<int>(std::lround(1440.0 / dpi));
  return tpp > 0 ? tpp : 15;
}

int Round(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

int Screen::TwipsPerPixelX() {
  if (g_override.active) return g_override.twipsPerPixel;
  QScreen* screen = Primary();
  // Without a primary screen, 15 is used.
  return screen != nullptr ? TwipsPerPixelFromDpi(screen->logicalDotsPerInchX()) : 15;
}

int Screen::TwipsPerPixelY() {
  if (g_override.active) return g_override.twipsPerPixel;
  QScreen* screen = Primary();
  return screen != nullptr ? TwipsPerPixelFromDpi(screen->logicalDotsPerInchY()) : 15;
}

int Screen::WidthPixels() {
  if (g_override.active) return g_override.widthPixels;
  QScreen* screen = Primary();
  // Without a primary screen, an 800 by 600 screen is assumed.
  return screen != nullptr ? screen->geometry().width() : 800;
}

int Screen::HeightPixels() {
  if (g_override.active) return g_override.heightPixels;
  QScreen* screen = Primary();
  return screen != nullptr ? screen->geometry().height() : 600;
}

// Pixels times twips per pixel: 1024 pixels at 15 gives 15360 twips.
int Screen::Width() { return WidthPixels() * TwipsPerPixelX(); }
int Screen::Height() { return HeightPixels() * TwipsPerPixelY(); }

PointerShape Screen::MousePointer() { return g_screenPointer; }

void Screen::SetMousePointer(PointerShape shape) {
  if (shape == g_screenPointer) return;
  // Whether a shape other than Default was set before decides between restoring, changing and
  // setting, so only one override entry of this code sits on Qt's stack.
  const bool hadOverride = g_screenPointer != PointerShape::Default;
  g_screenPointer = shape;
  // Without an application object the shape is only stored.
  if (QGuiApplication::instance() == nullptr) return;
  if (shape == PointerShape::Default) {
    if (hadOverride) QGuiApplication::restoreOverrideCursor();
  } else if (hadOverride) {
    QGuiApplication::changeOverrideCursor(CursorFor(shape));
  } else {
    QGuiApplication::setOverrideCursor(CursorFor(shape));
  }
}

void Screen::SetForTesting(int widthPixels, int heightPixels, int twipsPerPixel) {
  // A resolution of zero or below falls back to 15 twips per pixel.
  g_override = {true, widthPixels, heightPixels, twipsPerPixel > 0 ? twipsPerPixel : 15};
}

void Screen::ResetForTesting() { g_override = {}; }

// Rounded to the nearest pixel: 1000 twips at 15 is 66.67, so 67 pixels; going back, 67 pixels
// give 1005 twips.
int TwipsToPixelsX(int twips) { return Round(static_cast<double>(twips) / Screen::TwipsPerPixelX()); }
int TwipsToPixelsY(int twips) { return Round(static_cast<double>(twips) / Screen::TwipsPerPixelY()); }
int PixelsToTwipsX(int pixels) { return pixels * Screen::TwipsPerPixelX(); }
int PixelsToTwipsY(int pixels) { return pixels * Screen::TwipsPerPixelY(); }

}  // namespace corvimo::forms
