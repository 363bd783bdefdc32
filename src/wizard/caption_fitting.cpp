#include "wizard/caption_fitting.h"

#include "forms/check_box.h"
#include "forms/command_button.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/option_button.h"
#include "forms/text_box.h"
#include "platform/text_fit.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace corvimo::wizard {
namespace {

// Word-wrapped in the width, the text takes no more than the height, and no
// single word is wider than the width (a word that can't be broken would be
// cut).
bool WrappedFits(const QFont& font, const QString& caption, QSize room) {
  const QFontMetrics metrics(font);
  const QRect box = metrics.boundingRect(QRect(0, 0, std::max(1, room.width()), 1 << 20),
                                         Qt::TextWordWrap | Qt::AlignLeft, forms::ShownCaption(caption));
  return box.width() <= room.width() && box.height() <= room.height();
}

// The caption broken into lines at blanks, each line as long as fits the
// width (a word longer than the width stands on a line of its own).
QString BreakIntoLines(const QFont& font, const QString& caption, int width) {
  const QStringList words = caption.split(u' ', Qt::SkipEmptyParts);
  QStringList lines;
  QString line;
  for (const QString& word : words) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    if (!line.isEmpty() && platform::CaptionSize(font, longer).width() > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QStringLiteral("\r\n"));
}

// Option buttons and check boxes show their caption on one line, or on as
// many lines as their height holds, broken at blanks.
template <class Toggle>
bool FitToggle(Toggle& toggle, double largest) {
  const QString caption = QString(toggle.Caption()).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  const QSize room = platform::CaptionRoom(toggle);
  const auto oneLine = [&](const QFont& font) { return platform::CaptionFits(font, caption, room); };
  const auto lines = [&](const QFont& font) {
    return platform::CaptionFits(font, BreakIntoLines(font, caption, room.width()), room);
  };
  const auto either = [&](const QFont& font) { return oneLine(font) || lines(font); };
  const bool fits = platform::ShrinkFontToFit(toggle, largest, either);
  const QFont font = toggle.Widget()->font();
  toggle.SetCaption(oneLine(font) ? caption : BreakIntoLines(font, caption, room.width()));
  return fits;
}

}  // namespace

bool FitCaption(forms::Control& control, double largest) {
  QWidget* widget = control.Widget();
  if (widget == nullptr) return true;

  if (auto* label = dynamic_cast<forms::Label*>(&control)) {
    const QString caption = label->Caption();
    if (label->WordWrap()) {
      const QSize size = widget->size();
      return platform::ShrinkFontToFit(control, largest,
                                       [&](const QFont& font) { return WrappedFits(font, caption, size); });
    }
    return platform::ShrinkFontToFit(control, caption, largest);
  }
  if (auto* option = dynamic_cast<forms::OptionButton*>(&control)) return FitToggle(*option, largest);
  if (auto* check = dynamic_cast<forms::CheckBox*>(&control)) return FitToggle(*check, largest);
  if (auto* frame = dynamic_cast<forms::Frame*>(&control)) {
    return platform::ShrinkFontToFit(control, frame->Caption(), largest);
  }
  if (auto* button = dynamic_cast<forms::CommandButton*>(&control)) {
    return platform::ShrinkFontToFit(control, button->Caption(), largest);
  }
  return true;
}

void FitTextBox(forms::TextBox& box, double largest) {
  // The frame's line above and below; the text may use the rest.
  const int room = box.Widget() != nullptr ? box.Widget()->height() - 2 : 0;
  platform::ShrinkFontToFit(box, largest,
                            [&](const QFont& font) { return QFontMetrics(font).height() <= room; });
}

}  // namespace corvimo::wizard
