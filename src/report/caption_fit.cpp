#include "report/caption_fit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <functional>

#include "forms/check_box.h"
#include "forms/text_box.h"
#include "platform/text_fit.h"

namespace corvimo::report {
namespace {

// The largest size from `largest` down in quarter points at which `fits`
// holds; the minimum when none does.
double LargestFitting(QFont font, double largest, const std::function<bool(const QFont&)>& fits) {
  const double floor = std::min(largest, platform::MinimumFontSize());
  const int steps = static_cast<int>(std::floor((largest - floor) * 4.0 + 1e-9));
  for (int i = 0; i <= steps; ++i) {
    font.setPointSizeF(largest - i * 0.25);
    if (fits(font)) return font.pointSizeF();
  }
  return floor;
}

}  // namespace

bool FitCheckBoxCaption(forms::CheckBox& box, double largest) {
  auto* button = qobject_cast<QAbstractButton*>(box.Widget());
  if (button == nullptr) return true;
  QStyleOptionButton option;
  option.initFrom(button);
  option.rect = button->rect();
  const QSize room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).size();
  const QString caption = box.Caption();
  const auto fits = [&](const QFont& font) { return platform::CaptionFits(font, caption, room); };
  const double size = LargestFitting(button->font(), largest, fits);
  box.SetFontSize(size);
  QFont font = button->font();
  font.setPointSizeF(size);
  return fits(font);
}

bool FitTitleText(forms::TextBox& box, const QString& text, double largest) {
  auto* edit = qobject_cast<QPlainTextEdit*>(box.Widget());
  if (edit == nullptr) return true;
  const int margin = static_cast<int>(std::ceil(edit->document()->documentMargin()));
  const int width = edit->width() - 2 * (margin + edit->frameWidth()) - 2;
  const int height = edit->height() - 2 * (margin + edit->frameWidth());
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const auto fits = [&](const QFont& font) {
    const QFontMetrics metrics(font);
    for (const QString& word : words) {
      if (metrics.horizontalAdvance(word) > width) return false;
    }
    return metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() <= height;
  };
  const double size = LargestFitting(edit->font(), largest, fits);
  box.SetFontSize(size);
  QFont font = edit->font();
  font.setPointSizeF(size);
  return fits(font);
}

}  // namespace corvimo::report
