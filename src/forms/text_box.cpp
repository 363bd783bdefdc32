/*
 * Shows a text entry as a QLineEdit or, when multi-line, a QPlainTextEdit, and rebuilds the editor
 * when that choice changes. lastText_ is the last text reported: the editor's change signals and
 * SetText both go through OnEditorTextChanged, which runs Change only when the text differs from
 * lastText_. settingText_ silences the widget signals while SetText writes, so one SetText gives
 * at most one Change. Each setter stores its field and calls ApplyEditorSettings, which pushes
 * every setting onto whichever editor is present. The selection members read and move the caret of
 * the same editor.
 */
#include "forms/text_box.h"

#include "forms/control_widget.h"
#include "forms/text_box_object.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QValidator>

#include <algorithm>

namespace corvimo::forms {
namespace {

using LineWidget = detail::ControlWidget<QLineEdit>;
using MultiLineWidget = detail::ControlWidget<QPlainTextEdit>;

// Limits what the operator types or pastes into a single-line box; code sets
// any text, and a text already too long may still be shortened.
class MaxLengthValidator : public QValidator {
 public:
  MaxLengthValidator(QLineEdit* edit, int maxLength) : QValidator(edit), edit_(edit), maxLength_(maxLength) {}
  State validate(QString& input, int& /*pos*/) const override {
    // Accepts any edit within the limit, or any edit that shortens the text. With a limit of 5 and
    // code-set text "abcdefg", deleting one character gives 6 < 7 and is kept, while typing one
    // gives 8 and is refused.
    if (input.size() <= maxLength_ || input.size() < edit_->text().size()) return Acceptable;
    return Invalid;
  }

 private:
  QLineEdit* edit_;
  int maxLength_;
};

// Left, and any value not listed, maps to AlignLeft.
Qt::Alignment ToQt(TextAlign alignment) {
  switch (alignment) {
    case TextAlign::Right:
      return Qt::AlignRight;
    case TextAlign::Center:
      return Qt::AlignHCenter;
    case TextAlign::Left:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

TextBox::TextBox(const ControlSite& site) : Control(site, ControlKind::TextBox) {
  backColor_ = kSysColorWindow;
  foreColor_ = kSysColorWindowText;
  SetWidget(CreateEditor());
  ApplyEditorSettings();
}

TextBox::~TextBox() {
  // Cuts the automation object loose, so a caller still holding it gets an error from Box()
  // instead of reaching a destroyed box.
  if (object_ != nullptr) object_->Detach();
}

QWidget* TextBox::CreateEditor() {
  // A new editor starts from lastText_, so switching between single- and multi-line keeps the
  // text.
  if (multiLine_) {
    auto* edit = new MultiLineWidget(this, ParentWidgetForNew());
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setPlainText(lastText_);
    QObject::connect(edit, &QPlainTextEdit::textChanged, [this] { OnEditorTextChanged(); });
    return edit;
  }
  auto* edit = new LineWidget(this, ParentWidgetForNew());
  edit->setText(lastText_);
  edit->setCursorPosition(0);
  QObject::connect(edit, &QLineEdit::textChanged, [this] { OnEditorTextChanged(); });
  return edit;
}

void TextBox::ApplyEditorSettings() {
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
    line->setReadOnly(locked_);
    line->setFrame(border_ == Border::FixedSingle);
    line->setAlignment(ToQt(alignment_) | Qt::AlignVCenter);
    // A new validator replaces the old one on each call; a limit of 0 removes it.
    line->setValidator(maxLength_ > 0 ? new MaxLengthValidator(line, maxLength_) : nullptr);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) {
    multi->setReadOnly(locked_);
    multi->setFrameShape(border_ == Border::FixedSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    QTextOption option = multi->document()->defaultTextOption();
    option.setAlignment(ToQt(alignment_));
    multi->document()->setDefaultTextOption(option);
  }
}

QString TextBox::Text() const {
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) return line->text();
  if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) return multi->toPlainText();
  // Falls back to the last reported text when no editor is present.
  return lastText_;
}

void TextBox::SetText(const QString& text) {
  QString shown = text;
  // Example: "a\r\nb" is shown as "a\nb", three characters.
  if (multiLine_) shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  settingText_ = true;
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
    line->setText(shown);
    line->setCursorPosition(0);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) {
    // Identical content is not rewritten.
    if (multi->toPlainText() != shown) multi->setPlainText(shown);
    multi->moveCursor(QTextCursor::Start);
  }
  settingText_ = false;
  // One check after the write: Change runs only if the text now differs from lastText_.
  OnEditorTextChanged();
}

void TextBox::OnEditorTextChanged() {
  if (settingText_) return;
  const QString now = Text();
  if (now == lastText_) return;
  lastText_ = now;
  ShownTextChanged();
  Fire(Change);
}

void TextBox::SetLocked(bool locked) {
  locked_ = locked;
  ApplyEditorSettings();
}

void TextBox::SetMultiLine(bool multiLine) {
  if (multiLine == multiLine_) return;
  multiLine_ = multiLine;
  // The new editor comes up with Qt defaults, so the settings must be applied again.
  ReplaceWidget(CreateEditor());
  ApplyEditorSettings();
}

void TextBox::SetMaxLength(int maxLength) {
  // Negative limits become 0, which means no limit.
  maxLength_ = std::max(0, maxLength);
  ApplyEditorSettings();
}

void TextBox::SetAlignment(TextAlign alignment) {
  alignment_ = alignment;
  ApplyEditorSettings();
}

void TextBox::SetBorderStyle(Border border) {
  border_ = border;
  ApplyEditorSettings();
}

int TextBox::SelStart() const {
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
    return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
  }
  if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) return multi->textCursor().selectionStart();
  return 0;
}

void TextBox::SetSelStart(int start) {
  // Example: with text "hello", 9 becomes 5 and -2 becomes 0.
  const int position = std::clamp(start, 0, static_cast<int>(Text().size()));
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
    line->deselect();
    line->setCursorPosition(position);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) {
    QTextCursor cursor = multi->textCursor();
    cursor.setPosition(position);
    multi->setTextCursor(cursor);
  }
}

int TextBox::SelLength() const {
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) return static_cast<int>(line->selectedText().size());
  if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) {
    const QTextCursor cursor = multi->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
  }
  return 0;
}

void TextBox::SetSelLength(int length) {
  const int start = SelStart();
  // Clamped to the characters after SelStart. Example: "hello" with SelStart 2 and length 10
  // selects 3.
  const int count = std::clamp(length, 0, static_cast<int>(Text().size()) - start);
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
    if (count == 0) {
      line->deselect();
      line->setCursorPosition(start);
    } else {
      line->setSelection(start, count);
    }
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) {
    QTextCursor cursor = multi->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + count, QTextCursor::KeepAnchor);
    multi->setTextCursor(cursor);
  }
}

QString TextBox::SelText() const {
  if (auto* line = qobject_cast<QLineEdit*>(Widget())) return line->selectedText();
  if (auto* multi = qobject_cast<QPlainTextEdit*>(Widget())) {
    // QTextCursor marks line breaks as paragraph separators; they become "\n" to match Text().
    return multi->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
  }
  return {};
}

void TextBox::SetSelText(const QString& text) {
  const int start = SelStart();
  QString now = Text();
  // Example: "hello" with SelStart 1, SelLength 3 and text "XY" becomes "hXYo".
  now.replace(start, SelLength(), text);
  std::weak_ptr<int> life = Life();
  SetText(now);
  // SetText put the caret at 0, so it moves after the inserted text (3 in the example), unless a
  // Change handler destroyed the box.
  if (!life.expired()) SetSelStart(start + static_cast<int>(text.size()));
}

bool TextBox::AcceptsTypedCharacter(std::int16_t /*keyAscii*/) {
  // A typed character replaces the selection. Example: limit 5 and "abcde" with 2 selected gives 3
  // < 5, so it is accepted.
  return maxLength_ <= 0 || Text().size() - SelLength() < maxLength_;
}

void TextBox::ApplyColors() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  const QColor back = ToQColor(backColor_);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, back);
  }
  // Text color is set for Active and Inactive only; Disabled keeps the palette's own.
  palette.setColor(QPalette::Active, QPalette::Text, ToQColor(foreColor_));
  palette.setColor(QPalette::Inactive, QPalette::Text, ToQColor(foreColor_));
  widget->setPalette(palette);
}

void TextBox::CopyFrom(const Control& other) {
  const auto& model = static_cast<const TextBox&>(other);
  // The editor kind is switched first, so the copied settings and text land on an editor of the
  // right kind.
  if (model.multiLine_ != multiLine_) SetMultiLine(model.multiLine_);
  Control::CopyFrom(other);
  locked_ = model.locked_;
  maxLength_ = model.maxLength_;
  alignment_ = model.alignment_;
  border_ = model.border_;
  ApplyEditorSettings();
  SetText(model.Text());
}

automation::ObjectRef TextBox::Object() {
  // Created on first use and then shared, so every call returns the same object.
  if (object_ == nullptr) object_ = std::make_shared<TextBoxObject>(this);
  return object_;
}

}  // namespace corvimo::forms
