#include "report/caption_fit.h"

#include "forms/text_box.h"
#include "platform/text_fit.h"

#include <QFontMetrics>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvimo::report {
namespace {

// The document's margin and the frame round the text area.
int TextMargin(const QPlainTextEdit& edit) {
  return static_cast<int>(std::ceil(edit.document()->documentMargin())) + edit.frameWidth();
}

// The lines a title takes in a text area `width` wide, its words laid out
// line by line as the box wraps them; nothing when a word alone is wider
// (the box would break it).
std::optional<int> WrappedLines(const QFontMetrics& metrics, const QStringList& words, int width) {
  int lines = words.isEmpty() ? 1 : 0;
  int lineWidth = 0;
  for (const QString& word : words) {
    const int wordWidth = metrics.horizontalAdvance(word);
    if (wordWidth > width) return std::nullopt;
    const int withWord =
        lineWidth == 0 ? wordWidth : lineWidth + metrics.horizontalAdvance(QLatin1Char(' ')) + wordWidth;
    if (lineWidth == 0 || withWord > width) {
      ++lines;
      lineWidth = wordWidth;
    } else {
      lineWidth = withWord;
    }
  }
  return lines;
}

int TextWidth(const QPlainTextEdit& edit) { return edit.width() - 2 * TextMargin(edit) - 1; }

QStringList Words(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

bool FitTitleText(forms::TextBox& box, const QString& text, double largest) {
  auto* edit = qobject_cast<QPlainTextEdit*>(box.Widget());
  if (edit == nullptr) return true;
  // The text area inside the frame and the document's margins, as the box
  // lays out its lines (from the box's own size: its viewport is sized only
  // once the window shows). The box scrolls as soon as the last line comes
  // near its bottom edge, so a little room stays free there.
  edit->setContentsMargins(0, 0, 0, 0);
  const int width = TextWidth(*edit);
  const int height = edit->height() - 2 * TextMargin(*edit) - 2;
  const QStringList words = Words(text);
  const auto fits = [&](const QFont& font) {
    const QFontMetrics metrics(font);
    const std::optional<int> lines = WrappedLines(metrics, words, width);
    return lines.has_value() && *lines * metrics.lineSpacing() <= height;
  };
  return platform::ShrinkFontToFit(box, largest, fits);
}

void CentreTitleText(forms::TextBox& box) {
  auto* edit = qobject_cast<QPlainTextEdit*>(box.Widget());
  if (edit == nullptr) return;
  // A title box lays its lines out from the top; a value box beside it
  // centres its one line. The free height goes above the title's lines, so
  // a row title stands level with its values.
  const QFontMetrics metrics(edit->font());
  const int lines = WrappedLines(metrics, Words(box.Text()), TextWidth(*edit)).value_or(1);
  const int free = edit->height() - lines * metrics.lineSpacing();
  const int top = std::max(0, free / 2 - TextMargin(*edit));
  edit->setContentsMargins(0, top, 0, 0);
}

}  // namespace corvimo::report
