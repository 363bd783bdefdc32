#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace corvimo::forms {
class Control;
class Form;
}  // namespace corvimo::forms

// Whether every caption of a window is shown whole: each label, command
// button, option button, check box and frame with a caption is measured in
// the font it has now, against the room its control gives it (a
// word-wrapping label may use its lines, no word wider than it). A font below
// the windows' smallest size counts as a fault too.
namespace corvimo::test {

// One line per caption shown now (its control visible) that does not fit, naming the window, the control,
// the caption and the sizes; empty when all fit.
// Controls named in `skip` are left out: displays of a value rather than a
// caption, which their window sizes by rules of its own.
QStringList CaptionsThatDoNotFit(const forms::Form& form, const QStringList& skip = {});

// The same for one control; empty text when it fits or has no caption.
QString CaptionMisfit(const forms::Control& control);

// One language on one screen, touch on or off: what a window's captions must
// fit under.
struct FitConditions {
  const char* language;     // "ENU", "DEU", "PIG"
  std::int32_t languageId;  // 1033, 1031, -1
  int screenWidth;
  int screenHeight;
  bool touch;

  QString Describe() const;
};

// Calls `check` for English, German and PIG on 640-, 800- and 1024-pixel
// screens, each with touch off and on, with the screen of those conditions
// set; the window under test is the caller's to open in the language.
void ForEveryFitCondition(const std::function<void(const FitConditions&)>& check);

}  // namespace corvimo::test
