#include "wizard/caption_fitting.h"

#include "forms/check_box.h"
#include "forms/command_button.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/option_button.h"
#include "forms/screen.h"
#include "platform/text_fit.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvimo::wizard {
namespace {

// A frame's title sits on its top border with a little space on each side.
constexpr int kFrameTitleMarginPixels = 8;

QFont WithSize(QFont font, double points) {
  font.setPointSizeF(points);
  return font;
}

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

// The room an option button or check box leaves its caption beside its
// indicator.
QSize ToggleRoom(const forms::Control& control, QStyle::SubElement contents) {
  QWidget* widget = control.Widget();
  QStyleOptionButton option;
  option.initFrom(widget);
  option.rect = QRect(QPoint(0, 0), widget->size());
  return widget->style()->subElementRect(contents, &option, widget).size();
}

double Smallest(double largest) { return std::min(largest, platform::MinimumFontSize()); }

// The first size from `largest` down, in quarter points, for which fits()
// holds; the smallest size when none does.
double FirstFitting(double largest, const std::function<bool(double)>& fits) {
  const double smallest = Smallest(largest);
  const int steps = static_cast<int>(std::floor((largest - smallest) * 4.0 + 1e-9));
  for (int i = 0; i <= steps; ++i) {
    const double size = largest - i * 0.25;
    if (fits(size)) return size;
  }
  return smallest;
}

bool Fit(forms::Control& control, double largest, const std::function<bool(const QFont&)>& fitsIn) {
  const QFont font = control.Widget()->font();
  const double size = FirstFitting(largest, [&](double points) { return fitsIn(WithSize(font, points)); });
  control.SetFontSize(size);
  return fitsIn(WithSize(font, size));
}

// Option buttons and check boxes show their caption on one line, or on as
// many lines as their height holds, broken at blanks.
template <class Toggle>
bool FitToggle(Toggle& toggle, double largest, QStyle::SubElement contents) {
  const QString caption = QString(toggle.Caption()).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  const QSize room = ToggleRoom(toggle, contents);
  const auto oneLine = [&](const QFont& font) { return platform::CaptionFits(font, caption, room); };
  const auto lines = [&](const QFont& font) {
    return platform::CaptionFits(font, BreakIntoLines(font, caption, room.width()), room);
  };
  const bool fits = Fit(toggle, largest, [&](const QFont& font) { return oneLine(font) || lines(font); });
  const QFont font = toggle.Widget()->font();
  toggle.SetCaption(oneLine(font) ? caption : BreakIntoLines(font, caption, room.width()));
  return fits;
}

}  // namespace

bool FitCaption(forms::Control& control, double largest) {
  QWidget* widget = control.Widget();
  if (widget == nullptr) return true;
  const QSize size = widget->size();

  if (auto* label = dynamic_cast<forms::Label*>(&control)) {
    const QString caption = label->Caption();
    if (label->WordWrap()) {
      return Fit(control, largest, [&](const QFont& font) { return WrappedFits(font, caption, size); });
    }
    return Fit(control, largest,
               [&](const QFont& font) { return platform::CaptionFits(font, caption, size); });
  }
  if (auto* option = dynamic_cast<forms::OptionButton*>(&control)) {
    return FitToggle(*option, largest, QStyle::SE_RadioButtonContents);
  }
  if (auto* check = dynamic_cast<forms::CheckBox*>(&control)) {
    return FitToggle(*check, largest, QStyle::SE_CheckBoxContents);
  }
  if (auto* frame = dynamic_cast<forms::Frame*>(&control)) {
    const QString caption = frame->Caption();
    const QSize room(size.width() - 2 * kFrameTitleMarginPixels, size.height());
    return Fit(control, largest,
               [&](const QFont& font) { return platform::CaptionFits(font, caption, room); });
  }
  if (auto* button = dynamic_cast<forms::CommandButton*>(&control)) {
    const QString caption = button->Caption();
    const QSize room = platform::CaptionRoom(control);
    return Fit(control, largest,
               [&](const QFont& font) { return platform::CaptionFits(font, caption, room); });
  }
  return true;
}

int WidthToShow(const forms::CommandButton& button) {
  QWidget* widget = button.Widget();
  if (widget == nullptr) return button.Width();
  const int room = platform::CaptionRoom(button).width();
  const int needed = platform::CaptionSize(widget->font(), button.Caption()).width();
  if (needed <= room) return button.Width();
  return button.Width() + (needed - room) * forms::Screen::TwipsPerPixelX();
}

}  // namespace corvimo::wizard
