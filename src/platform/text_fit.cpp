/*
 * Measures captions against the room their controls give them and searches quarter-point font
 * sizes for the largest that fits. CaptionRoom asks the widget's style for the caption area, and
 * CaptionSize measures the shown text with QFontMetrics. LargestFittingSize walks the sizes
 * downward and calls a fit test at each; ShrinkFontToFit joins these and applies the result to the
 * control. WidthToShowCaption turns the missing pixels into extra button width in twips.
 */
#include "platform/text_fit.h"

#include "forms/check_box.h"
#include "forms/command_button.h"
#include "forms/control.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/option_button.h"
#include "forms/screen.h"
#include "sys/locale.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvimo::platform {
namespace {

// A frame's title sits on its top border with a little space on each side.
constexpr int kFrameTitleMarginPixels = 8;

bool IsEastAsianLocale(long lcid) { return lcid == 1028 || lcid == 1041 || lcid == 1042 || lcid == 2052; }

QFont WithSize(QFont font, double points) {
  font.setPointSizeF(points);
  return font;
}

// The room an option button or check box leaves its caption beside its
// indicator.
QSize ToggleRoom(QWidget* widget, QStyle::SubElement contents) {
  QStyleOptionButton option;
  option.initFrom(widget);
  // The rect is the widget's current size, so the style reports the contents for the size shown
  // now.
  option.rect = QRect(QPoint(0, 0), widget->size());
  return widget->style()->subElementRect(contents, &option, widget).size();
}

}  // namespace

double MinimumFontSize() { return IsEastAsianLocale(sys::UserDefaultLcid()) ? 9.0 : 8.0; }

QSize CaptionRoom(const forms::Control& control) {
  QWidget* widget = control.Widget();
  if (widget == nullptr) return {};
  // A control that is none of the four kinds, or whose widget is not a QPushButton, gets its
  // widget's whole size.
  if (dynamic_cast<const forms::OptionButton*>(&control) != nullptr)
    return ToggleRoom(widget, QStyle::SE_RadioButtonContents);
  if (dynamic_cast<const forms::CheckBox*>(&control) != nullptr)
    return ToggleRoom(widget, QStyle::SE_CheckBoxContents);
  if (dynamic_cast<const forms::Frame*>(&control) != nullptr)
    return widget->size() - QSize(2 * kFrameTitleMarginPixels, 0);
  auto* button = qobject_cast<QPushButton*>(widget);
  if (button == nullptr) return widget->size();
  QStyleOptionButton option;
  option.initFrom(button);
  option.rect = QRect(QPoint(0, 0), button->size());
  // The style reserves extra margin for a default button's frame, so the flag is copied to match
  // what the button draws.
  if (button->isDefault() || button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  // The label is drawn centred in the contents; a pixel each side keeps the
  // glyphs' antialiased edges off the frame.
  return contents.adjusted(1, 1, -1, -1).size();
}

QSize CaptionSize(const QFont& font, const QString& caption) {
  const QFontMetrics metrics(font);
  const QStringList lines = forms::ShownCaption(caption).split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  // One full line height plus one line spacing for each further line: three lines give 2 ×
  // lineSpacing + height.
  const int height = static_cast<int>(lines.size() - 1) * metrics.lineSpacing() + metrics.height();
  return {width, height};
}

bool CaptionFits(const QFont& font, const QString& caption, QSize room) {
  const QSize size = CaptionSize(font, caption);
  return size.width() <= room.width() && size.height() <= room.height();
}

double LargestFittingSize(const QFont& font, double largest, double smallest,
                          const std::function<bool(const QFont&)>& fits) {
  // Quarter points from the largest down: the first size that fits.
  const int steps = static_cast<int>(std::floor((largest - smallest) * 4.0 + 1e-9));
  for (int i = 0; i <= steps; ++i) {
    const double size = largest - i * 0.25;
    if (fits(WithSize(font, size))) return size;
  }
  // Returned even though it did not fit; callers that care test again.
  return smallest;
}

double FittingFontSize(const QFont& font, const QString& caption, QSize room, double largest,
                       double smallest) {
  return LargestFittingSize(font, largest, smallest,
                            [&](const QFont& sized) { return CaptionFits(sized, caption, room); });
}

bool ShrinkFontToFit(forms::Control& control, const QString& caption, double largest, bool widthOnly) {
  QSize room = CaptionRoom(control);
  // Only the width then limits the fit.
  if (widthOnly) room.setHeight(QWIDGETSIZE_MAX);
  return ShrinkFontToFit(control, largest,
                         [&](const QFont& font) { return CaptionFits(font, caption, room); });
}

bool ShrinkFontToFit(forms::Control& control, double largest, const std::function<bool(const QFont&)>& fits) {
  QWidget* widget = control.Widget();
  // With no widget there is nothing to size, and this reports as fitting.
  if (widget == nullptr) return true;
  const QFont font = widget->font();
  // The lower bound is min(largest, MinimumFontSize()), so a largest of 7 against an 8-point floor
  // makes one try and sets 7 whether or not it fits.
  const double fitting = LargestFittingSize(font, largest, std::min(largest, MinimumFontSize()), fits);
  control.SetFontSize(fitting);
  // Tested again because LargestFittingSize returns the lower bound even when nothing fits.
  return fits(WithSize(font, fitting));
}

int WidthToShowCaption(const forms::CommandButton& button, int sparePixels) {
  QWidget* widget = button.Widget();
  if (widget == nullptr) return button.Width();
  const int room = CaptionRoom(button).width();
  const int needed = CaptionSize(widget->font(), button.Caption()).width() + sparePixels;
  // Example: room 60 pixels and a caption of 70 with 5 spare need 75, so the width grows by 15
  // pixels times the twips per pixel.
  if (needed <= room) return button.Width();
  return button.Width() + (needed - room) * forms::Screen::TwipsPerPixelX();
}

}  // namespace corvimo::platform
