#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace corvimo::test
