#include "report/caption_fit.h"

#include "forms/text_box.h"
#include "platform/text_fit.h"

#include <QFontMetrics>
#include <QPlainTextEdit>

#include <cmath>

namespace corvimo::report {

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
  return platform::ShrinkFontToFit(box, largest, fits);
}

}  // namespace corvimo::report
