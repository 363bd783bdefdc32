// How a form's window looks and where it stands: its border and title bar,
// its window flags, its place and size in twips, colours, pointer, font,
// and the measures of text in that font.
#include "forms/form.h"

#include "forms/accessibility.h"
#include "forms/pointer.h"

#include <QAccessible>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace corvimo::forms {
namespace {

// Border and caption of a window, in pixels, per border style.
constexpr int kBorderPixels = 3;
// Sizable windows get a thicker border than the other framed styles; the caption height is added
// only to the height, never to the width.
constexpr int kSizableBorderPixels = 4;
constexpr int kCaptionPixels = 19;

// Rounds to the nearest pixel, halves away from zero: 22 twips at 15 twips per pixel is 1.47, so 1
// pixel, and 1500 twips gives 100.
int ToPixels(int twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / twipsPerPixel));
}

}  // namespace

// Flags come first, then the role, then the geometry, since whether the window keeps a fixed size
// depends on the border.
void Form::SetBorderStyle(FormBorder border) {
  border_ = border;
  ApplyWindowFlags();
  ApplyAccessibleRole();
  ApplyGeometry();
}

void Form::SetAlert(bool alert) {
  alert_ = alert;
  ApplyAccessibleRole();
}

// An alert wins over the border; with no alert only a sizable border gives the plain window role,
// and every other border gives the dialog role.
void Form::ApplyAccessibleRole() {
  if (widget_ == nullptr) return;
  QAccessible::Role role = QAccessible::Dialog;
  if (alert_) {
    role = QAccessible::AlertMessage;
  } else if (border_ == FormBorder::Sizable) {
    role = QAccessible::Window;
  }
  widget_->setProperty(detail::kWindowRoleProperty, static_cast<int>(role));
}

void Form::SetControlBox(bool controlBox) {
  controlBox_ = controlBox;
  ApplyWindowFlags();
}

void Form::SetShowInTaskbar(bool show) {
  showInTaskbar_ = show;
  ApplyWindowFlags();
}

void Form::SetIcon(const QIcon& icon) {
  if (widget_ != nullptr) widget_->setWindowIcon(icon);
}

QString Form::Caption() const { return widget_ != nullptr ? widget_->windowTitle() : QString(); }

void Form::SetCaption(const QString& caption) {
  if (widget_ != nullptr) widget_->setWindowTitle(caption);
}

// Both side borders in twips: at 15 twips per pixel a sizable form has 2*4*15 = 120, another
// framed one 2*3*15 = 90, and a borderless one 0.
int Form::NonClientWidth() const {
  switch (border_) {
    case FormBorder::None:
      return 0;
    case FormBorder::Sizable:
      return 2 * kSizableBorderPixels * Screen::TwipsPerPixelX();
    default:
      return 2 * kBorderPixels * Screen::TwipsPerPixelX();
  }
}

// Both borders plus the caption: at 15 twips per pixel a sizable form has (8+19)*15 = 405, another
// framed one (6+19)*15 = 375.
int Form::NonClientHeight() const {
  switch (border_) {
    case FormBorder::None:
      return 0;
    case FormBorder::Sizable:
      return (2 * kSizableBorderPixels + kCaptionPixels) * Screen::TwipsPerPixelY();
    default:
      return (2 * kBorderPixels + kCaptionPixels) * Screen::TwipsPerPixelY();
  }
}

// Place and size are kept in twips even when no widget exists, for the next ApplyGeometry to
// convert.
void Form::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  ApplyGeometry();
}

void Form::ApplyGeometry() {
  if (widget_ == nullptr) return;
  const int tppX = Screen::TwipsPerPixelX();
  const int tppY = Screen::TwipsPerPixelY();
  // The client area in pixels, never below 1 by 1, so a zero or tiny scale size still yields a
  // window.
  const QSize inner(std::max(1, ToPixels(ScaleWidth(), tppX)), std::max(1, ToPixels(ScaleHeight(), tppY)));
  if (border_ == FormBorder::Sizable) {
    // Lifts the limits that a fixed size from an earlier border left behind, so the user can
    // resize again.
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget_->resize(inner);
  } else {
    // Every border but Sizable pins the size, so the user cannot drag it.
    widget_->setFixedSize(inner);
  }
  widget_->move(ToPixels(left_, tppX), ToPixels(top_, tppY));
}

void Form::ApplyWindowFlags() {
  if (widget_ == nullptr) return;
  // Only a sizable border makes a plain window. With CustomizeWindowHint the title bar shows just
  // the buttons asked for below: minimise and maximise appear only on a sizable form with a
  // control box.
  Qt::WindowFlags flags = border_ == FormBorder::Sizable ? Qt::Window : Qt::Dialog;
  flags |= Qt::CustomizeWindowHint;
  if (border_ == FormBorder::None) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint;
    if (controlBox_) {
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (border_ == FormBorder::Sizable) flags |= Qt::WindowMinMaxButtonsHint;
    }
  }
  if (topmost_) flags |= Qt::WindowStaysOnTopHint;
  // Unchanged flags stop here, because setting them would hide a shown window for nothing.
  if (widget_->windowFlags() == flags) return;
  // New flags hide a shown window; it comes back at once, and the hiding is
  // no end of a modal show.
  const bool wasVisible = widget_->isVisible();
  // The flag stays set across both the change of flags and the re-show, and is cleared only once
  // the window is back.
  reflagging_ = true;
  widget_->setWindowFlags(flags);
  if (wasVisible) widget_->show();
  reflagging_ = false;
}

void Form::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (widget_ != nullptr) widget_->setEnabled(enabled);
}

void Form::SetMousePointer(PointerShape shape) {
  pointer_ = shape;
  if (widget_ == nullptr) return;
  // Default clears the form's own cursor, so it falls back to the parent's or the system's.
  if (shape == PointerShape::Default) {
    widget_->unsetCursor();
  } else {
    widget_->setCursor(CursorFor(shape));
  }
}

void Form::SetBackColor(OleColor color) {
  backColor_ = color;
  ApplyColors();
}

void Form::ApplyColors() {
  if (widget_ == nullptr) return;
  QPalette palette = widget_->palette();
  // Every colour group gets the back colour, so an inactive or disabled form keeps it; auto-fill
  // is needed for the Window colour to be painted at all.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, ToQColor(backColor_));
  }
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(true);
}

void Form::SetFontName(const QString& name) {
  font_.name = name;
  ApplyFont();
}
void Form::SetFontSize(double points) {
  font_.SetSize(points, name_);
  ApplyFont();
}
void Form::SetFontBold(bool bold) {
  font_.bold = bold;
  ApplyFont();
}
void Form::SetFontItalic(bool italic) {
  font_.italic = italic;
  ApplyFont();
}

void Form::ApplyFont() {
  if (widget_ == nullptr) return;
  widget_->setFont(font_.ToQFont());
}

// Widest line in twips: CRLF becomes LF, the text is split at each LF, and the widest advance
// wins. With no widget, a default font does the measuring.
int Form::TextWidth(const QString& text) const {
  const QFontMetrics metrics(widget_ != nullptr ? widget_->font() : QFont());
  int widest = 0;
  for (const QString& line :
       QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest * Screen::TwipsPerPixelX();
}

int Form::TextHeight(const QString& text) const {
  const QFontMetrics metrics(widget_ != nullptr ? widget_->font() : QFont());
  // Counts LFs after folding CRLF, plus one, so empty text is one line and "a", LF, "b", LF is
  // three; three lines of 16-pixel spacing at 15 twips per pixel give 720 twips.
  const auto lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).count(u'\n') + 1;
  return static_cast<int>(lines) * metrics.lineSpacing() * Screen::TwipsPerPixelY();
}

int Form::WrappedTextHeight(const QString& text, int widthTwips) const {
  const QFontMetrics metrics(widget_ != nullptr ? widget_->font() : QFont());
  // The width is truncated, not rounded as ToPixels does: 1000 twips at 15 per pixel is 66 pixels,
  // and never less than 1. The box height of 1<<20 leaves room for every line, so only the width
  // decides the wrapping.
  const int widthPixels = std::max(1, widthTwips / Screen::TwipsPerPixelX());
  const QRect box = metrics.boundingRect(QRect(0, 0, widthPixels, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft,
                                         QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  return box.height() * Screen::TwipsPerPixelY();
}

}  // namespace corvimo::forms
