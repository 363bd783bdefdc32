/*
 * Checks that captions are shown whole under the conditions a window must support. MeasureOf takes
 * the caption, and the room the product's layout gives it, from any of five control types.
 * CaptionMisfit works out the size the caption needs: wrapped to the room's width for a
 * word-wrapping label, one line otherwise. It reports a misfit when that size exceeds the room or
 * the font is below the minimum. CaptionsThatDoNotFit applies this to a form's visible controls.
 * ForEveryFitCondition sets each screen before handing the caller one language, screen and touch
 * combination.
 */
#include "caption_fit.h"

#include <QFontMetrics>
#include <QWidget>
#include <optional>

#include "forms/check_box.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/option_button.h"
#include "forms/screen.h"
#include "platform/text_fit.h"

namespace corvimo::test {
namespace {

// Only a label sets `wraps`; every other control's caption is measured as one line.
struct Measure {
  QString caption;
  QSize room;
  bool wraps = false;
};

// The caption of a control that shows one, measured against the room the
// product's own layout rule gives it, so a window is checked as it is laid out.
std::optional<Measure> MeasureOf(const forms::Control& control) {
  // With no widget there is nothing laid out to measure, and CaptionMisfit reads the font from the
  // widget, so such a control counts as having no caption.
  if (control.Widget() == nullptr) return std::nullopt;
  // The room is taken once, before the type is known, by the same rule for all five types.
  const QSize room = platform::CaptionRoom(control);
  if (const auto* label = dynamic_cast<const forms::Label*>(&control))
    return Measure{label->Caption(), room, label->WordWrap()};
  if (const auto* button = dynamic_cast<const forms::CommandButton*>(&control))
    return Measure{button->Caption(), room};
  if (const auto* option = dynamic_cast<const forms::OptionButton*>(&control))
    return Measure{option->Caption(), room};
  if (const auto* check = dynamic_cast<const forms::CheckBox*>(&control))
    return Measure{check->Caption(), room};
  if (const auto* frame = dynamic_cast<const forms::Frame*>(&control)) return Measure{frame->Caption(), room};
  // A control of any other type has no caption to check.
  return std::nullopt;
}

// For example, control "cmdButton" at index 2 on form "frmMain" gives "frmMain.cmdButton(2)"; a
// negative index leaves the suffix off.
QString Name(const forms::Control& control) {
  QString name = control.Parent().Name() + QLatin1Char('.') + control.Name();
  if (control.Index() >= 0) name += QStringLiteral("(%1)").arg(control.Index());
  return name;
}

QString SizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

}  // namespace

QString CaptionMisfit(const forms::Control& control) {
  const std::optional<Measure> measure = MeasureOf(control);
  // An empty caption needs no room, so it always fits.
  if (!measure || measure->caption.isEmpty()) return {};
  const QFont font = control.Widget()->font();
  QSize needed;
  if (measure->wraps) {
    const QFontMetrics metrics(font);
    // The width is at least 1 so that a zero-width room still wraps. A height of 1 << 20 leaves
    // only the width to bound the wrap, and the height this yields is then compared with the
    // room's height.
    needed = metrics
                 .boundingRect(QRect(0, 0, std::max(1, measure->room.width()), 1 << 20),
                               Qt::TextWordWrap | Qt::AlignLeft, forms::ShownCaption(measure->caption))
                 .size();
  } else {
    needed = platform::CaptionSize(font, measure->caption);
  }
  const bool fits = needed.width() <= measure->room.width() && needed.height() <= measure->room.height();
  // The tolerance lets a font size equal to the minimum pass despite floating-point rounding.
  const bool readable = control.FontSize() >= platform::MinimumFontSize() - 1e-9;
  if (fits && readable) return {};
  // For example: frmMain.lblTitle "Start" needs 130x40 pixels wrapped in 120x20 at 8 pt.
  return QStringLiteral("%1 \"%2\" needs %3 pixels%4 in %5 at %6 pt")
      .arg(Name(control), measure->caption, SizeText(needed),
           measure->wraps ? QStringLiteral(" wrapped") : QString(), SizeText(measure->room))
      .arg(control.FontSize());
}

QStringList CaptionsThatDoNotFit(const forms::Form& form, const QStringList& skip) {
  QStringList misfits;
  for (const forms::Control* control : form.Controls()) {
    // The captions shown now; those of a hidden page are checked when it shows.
    if (control->Widget() == nullptr || !control->Widget()->isVisible()) continue;
    // Only the name is compared, so naming a control array skips each of its members.
    if (skip.contains(control->Name(), Qt::CaseInsensitive)) continue;
    const QString misfit = CaptionMisfit(*control);
    if (!misfit.isEmpty()) misfits << misfit;
  }
  return misfits;
}

QString FitConditions::Describe() const {
  // For example, "DEU 800 touch"; the screen height is left out.
  return QStringLiteral("%1 %2 %3")
      .arg(QLatin1String(language))
      .arg(screenWidth)
      .arg(touch ? "touch" : "desktop");
}

void ForEveryFitCondition(const std::function<void(const FitConditions&)>& check) {
  const FitConditions languages[] = {
      {"ENU", 1033, 0, 0, false}, {"DEU", 1031, 0, 0, false}, {"PIG", -1, 0, 0, false}};
  const std::pair<int, int> screens[] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const FitConditions& language : languages) {
    for (const auto& [width, height] : screens) {
      for (const bool touch : {false, true}) {
        FitConditions c = language;
        c.screenWidth = width;
        c.screenHeight = height;
        c.touch = touch;
        // Each of the 18 combinations gets its screen set before `check` runs. The last one, 1024
        // by 768, is still set when this returns.
        forms::Screen::SetForTesting(width, height, 15);
        check(c);
      }
    }
  }
}

}  // namespace corvimo::test
