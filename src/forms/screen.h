#pragma once

// The screen as the windows measure it: sizes in twips (1440 to the inch),
// the twips in one pixel, and the mouse pointer shown over the whole
// application. Tests set the screen size and resolution so that layouts can be
// checked for a 640- or 800-pixel screen on any machine.
namespace corvimo::forms {

class Form;

// Mouse pointer shapes, with the numbers the windows have always used.
enum class PointerShape : int {
  Default = 0,
  Arrow = 1,
  Cross = 2,
  IBeam = 3,
  SizeNESW = 6,
  SizeNS = 7,
  SizeNWSE = 8,
  SizeWE = 9,
  UpArrow = 10,
  Hourglass = 11,
  NoDrop = 12,
  ArrowHourglass = 13,
  ArrowQuestion = 14,
  SizeAll = 15,
};

class Screen {
 public:
  // Twips per pixel: 15 at 96 dots per inch.
  static int TwipsPerPixelX();
  static int TwipsPerPixelY();
  // Size of the primary screen in twips.
  static int Width();
  static int Height();
  // Size of the primary screen in pixels.
  static int WidthPixels();
  static int HeightPixels();

  // The pointer shown over every window of the application; Default lets each
  // window and control show its own.
  static PointerShape MousePointer();
  static void SetMousePointer(PointerShape shape);

  // The form whose window is active, or nullptr.
  static Form* ActiveForm();

  // Pretends a screen of the given size and resolution until reset.
  static void SetForTesting(int widthPixels, int heightPixels, int twipsPerPixel = 15);
  static void ResetForTesting();
};

// Twips to pixels on the current screen (rounded to the nearest pixel) and
// back.
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

}  // namespace corvimo::forms
