#include "report/caption_fit.h"

#include "forms/check_box.h"
#include "forms/text_box.h"
#include "platform/text_fit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <functional>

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
  // The text area inside the frame and the document's margins, as the box
  // lays out its lines (from the box's own size: its viewport is sized only
  // once the window shows). The box scrolls as soon as the last line comes
  // near its bottom edge, so a little room stays free there.
  const int margin = static_cast<int>(std::ceil(edit->document()->documentMargin())) + edit->frameWidth();
  const int width = edit->width() - 2 * margin - 1;
  const int height = edit->height() - 2 * margin - 2;
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const auto fits = [&](const QFont& font) {
    const QFontMetrics metrics(font);
    // Words are laid out line by line as the box wraps them.
    int lines = words.isEmpty() ? 1 : 0;
    int lineWidth = 0;
    for (const QString& word : words) {
      const int wordWidth = metrics.horizontalAdvance(word);
      if (wordWidth > width) return false;  // the box would break the word
      const int withWord =
          lineWidth == 0 ? wordWidth : lineWidth + metrics.horizontalAdvance(QLatin1Char(' ')) + wordWidth;
      if (lineWidth == 0 || withWord > width) {
        ++lines;
        lineWidth = wordWidth;
      } else {
        lineWidth = withWord;
      }
    }
    return lines * metrics.lineSpacing() <= height;
  };
  const double size = LargestFitting(edit->font(), largest, fits);
  box.SetFontSize(size);
  QFont font = edit->font();
  font.setPointSizeF(size);
  return fits(font);
}

}  // namespace corvimo::report
