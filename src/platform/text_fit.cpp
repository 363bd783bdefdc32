#include "platform/text_fit.h"

#include "forms/command_button.h"
#include "forms/control.h"
#include "forms/label.h"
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

bool IsEastAsianLocale(long lcid) { return lcid == 1028 || lcid == 1041 || lcid == 1042 || lcid == 2052; }

QFont WithSize(QFont font, double points) {
  font.setPointSizeF(points);
  return font;
}

}  // namespace

double MinimumFontSize() { return IsEastAsianLocale(sys::UserDefaultLcid()) ? 9.0 : 8.0; }

QSize CaptionRoom(const forms::Control& control) {
  QWidget* widget = control.Widget();
  if (widget == nullptr) return {};
  auto* button = qobject_cast<QPushButton*>(widget);
  if (button == nullptr) return widget->size();
  QStyleOptionButton option;
  option.initFrom(button);
  option.rect = QRect(QPoint(0, 0), button->size());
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
  const int height = static_cast<int>(lines.size() - 1) * metrics.lineSpacing() + metrics.height();
  return {width, height};
}

bool CaptionFits(const QFont& font, const QString& caption, QSize room) {
  const QSize size = CaptionSize(font, caption);
  return size.width() <= room.width() && size.height() <= room.height();
}

double FittingFontSize(const QFont& font, const QString& caption, QSize room, double largest,
                       double smallest) {
  // Quarter points from the largest down: the first size that fits.
  const int steps = static_cast<int>(std::floor((largest - smallest) * 4.0 + 1e-9));
  for (int i = 0; i <= steps; ++i) {
    const double size = largest - i * 0.25;
    if (CaptionFits(WithSize(font, size), caption, room)) return size;
  }
  return smallest;
}

bool ShrinkFontToFit(forms::Control& control, const QString& caption, double largest, bool widthOnly) {
  QWidget* widget = control.Widget();
  if (widget == nullptr) return true;
  QSize room = CaptionRoom(control);
  if (widthOnly) room.setHeight(QWIDGETSIZE_MAX);
  const double floor = std::min(largest, MinimumFontSize());
  const double fitting = FittingFontSize(widget->font(), caption, room, largest, floor);
  control.SetFontSize(fitting);
  return CaptionFits(WithSize(widget->font(), fitting), caption, room);
}

}  // namespace corvimo::platform
