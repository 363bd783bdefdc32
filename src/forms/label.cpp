/*
 * Keeps a label's caption and layout settings and pushes them into a plain-text QLabel. The
 * setters store their value and, except SetAutoSize, call ApplyText. ApplyText writes the shown
 * caption, wrap, alignment and frame to the widget, then calls FitToCaption and ShownTextChanged.
 * FitToCaption resizes the control in twips only while AutoSize is on, so it has to run after
 * anything that changes the text, font, wrap or border.
 */
#include "forms/label.h"

#include "forms/control_widget.h"

#include <QFontMetrics>
#include <QLabel>

namespace corvimo::forms {
namespace {

using LabelWidget = detail::ControlWidget<QLabel>;

// Text sits at the top in every case; Left falls through to the shared return below.
Qt::Alignment ToQt(TextAlign alignment) {
  switch (alignment) {
    case TextAlign::Right:
      return Qt::AlignRight | Qt::AlignTop;
    case TextAlign::Center:
      return Qt::AlignHCenter | Qt::AlignTop;
    case TextAlign::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace

// Walks the caption once. A lone '&' is dropped, "&&" gives one '&' and skips the second, and the
// CR of CR LF is dropped so LF alone breaks the line: "&File&&Save\r\n" gives "File&Save\n". A
// trailing '&' is dropped too.
QString ShownCaption(const QString& caption) {
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const QChar ch = caption.at(i);
    if (ch == u'&') {
      if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
        shown += u'&';
        ++i;
      }
      continue;
    }
    if (ch == u'\r' && i + 1 < caption.size() && caption.at(i + 1) == u'\n') continue;
    shown += ch;
  }
  return shown;
}

Label::Label(const ControlSite& site) : Control(site, ControlKind::Label) {
  // A label's default text colour is the system button-text colour.
  foreColor_ = kSysColorButtonText;
  auto* label = new LabelWidget(this, ParentWidgetForNew());
  // Plain text, so markup-like characters in a caption show as typed.
  label->setTextFormat(Qt::PlainText);
  SetWidget(label);
  // Pushes the empty caption and default settings to the new widget.
  ApplyText();
}

void Label::SetCaption(const QString& caption) {
  caption_ = caption;
  ApplyText();
}

void Label::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  ApplyText();
}

void Label::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  // Only refits, since the text does not change; turning AutoSize off keeps the current size.
  FitToCaption();
}

void Label::SetAlignment(TextAlign alignment) {
  alignment_ = alignment;
  ApplyText();
}

void Label::SetBorderStyle(Border border) {
  border_ = border;
  ApplyText();
}

void Label::ApplyText() {
  // qobject_cast gives null when no widget is set or it is not a QLabel, and then nothing is
  // applied.
  auto* label = qobject_cast<QLabel*>(Widget());
  if (label == nullptr) return;
  label->setText(ShownCaption(caption_));
  label->setWordWrap(wordWrap_);
  label->setAlignment(ToQt(alignment_));
  label->setFrameShape(border_ == Border::FixedSingle ? QFrame::Box : QFrame::NoFrame);
  // Refits after the frame shape is set, because FitToCaption reads frameWidth.
  FitToCaption();
  ShownTextChanged();
}

void Label::ApplyFont() {
  // The new font changes the metrics, so an AutoSize label resizes.
  Control::ApplyFont();
  FitToCaption();
}

void Label::FitToCaption() {
  auto* label = qobject_cast<QLabel*>(Widget());
  if (!autoSize_ || label == nullptr) return;
  const QFontMetrics metrics(label->font());
  const QString text = ShownCaption(caption_);
  // A box frame adds its pixel width on both sides.
  const int frame = border_ == Border::FixedSingle ? 2 * label->frameWidth() : 0;
  int widthPixels = 0;
  int heightPixels = 0;
  if (wordWrap_) {
    // With WordWrap the width stays and only the height is found. The text is laid out in the
    // current width less the frame (at least 1 pixel) inside a very tall box: 1500 twips at 15
    // twips per pixel is 100 pixels, so with a 2-pixel frame it wraps at 98.
    widthPixels = TwipsToPixelsX(Width());
    const QRect box = metrics.boundingRect(QRect(0, 0, std::max(1, widthPixels - frame), 1 << 20),
                                           Qt::TextWordWrap | Qt::AlignLeft, text);
    heightPixels = box.height() + frame;
  } else {
    for (const QString& line : text.split(u'\n'))
      widthPixels = std::max(widthPixels, metrics.horizontalAdvance(line));
    widthPixels += frame;
    // One line spacing per line: text with two LF has three lines, so a line spacing of 16 and a
    // 1-pixel box frame give 3*16+2 = 50 pixels.
    heightPixels = static_cast<int>(text.count(u'\n') + 1) * metrics.lineSpacing() + frame;
  }
  // Left and top stay; the pixel size goes back to twips.
  Control::Move(Left(), Top(), PixelsToTwipsX(widthPixels), PixelsToTwipsY(heightPixels));
}

void Label::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  // other must be a Label.
  const auto& model = static_cast<const Label&>(other);
  caption_ = model.caption_;
  wordWrap_ = model.wordWrap_;
  autoSize_ = model.autoSize_;
  alignment_ = model.alignment_;
  border_ = model.border_;
  // One ApplyText pushes all the copied fields to this label's widget.
  ApplyText();
}

}  // namespace corvimo::forms
