#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <functional>

namespace corvimo::forms {
class CommandButton;
class Control;
}  // namespace corvimo::forms

// Keeping captions whole. The windows' layouts fix the sizes of keys, buttons
// and prompts by the screen; a long caption, a translation or a wide desktop
// font can need more room than that. These helpers tell whether a caption
// fits and find the font size at which it does, so a window can show it
// smaller, never cut.
namespace corvimo::platform {

// The smallest font size the windows use: 9 points in Chinese, Japanese and
// Korean user locales, 8 elsewhere (the floor ApplyGuiFont keeps).
double MinimumFontSize();

// The room, in pixels, that a control gives its caption: a command button's
// area inside its frame and margins; an option button's or check box's beside
// its indicator; a frame's title on its top border (the frame's width less a
// margin each side); any other control's whole size.
QSize CaptionRoom(const forms::Control& control);

// The pixels a caption takes in a font, as a control shows it: access-key
// marks removed, CR LF as a line break.
QSize CaptionSize(const QFont& font, const QString& caption);

// Whether the caption fits into the room in the font.
bool CaptionFits(const QFont& font, const QString& caption, QSize room);

// The largest size, from `largest` down to `smallest` in quarter points, at
// which fits() holds for the font in that size; `smallest` when none does.
double LargestFittingSize(const QFont& font, double largest, double smallest,
                          const std::function<bool(const QFont&)>& fits);

// The largest size, from `largest` down to `smallest` in quarter points, at
// which the caption fits into the room in the font; `smallest` when none
// does.
double FittingFontSize(const QFont& font, const QString& caption, QSize room, double largest,
                       double smallest);

// Gives the control the largest font size from `largest` down to
// MinimumFontSize() at which its caption fits (only its width when
// widthOnly); returns whether it fits then. A control whose `largest` is at
// or below the minimum gets that size.
bool ShrinkFontToFit(forms::Control& control, const QString& caption, double largest, bool widthOnly = false);

// The same for a rule of the caller's (a caption that wraps, a text box's
// lines): the largest size from `largest` down to MinimumFontSize() at which
// fits() holds for the control's font in that size.
bool ShrinkFontToFit(forms::Control& control, double largest, const std::function<bool(const QFont&)>& fits);

// The width, in twips, at which the button shows its caption whole in the
// font it has now, with `sparePixels` more beside it; its own width when the
// caption fits already.
int WidthToShowCaption(const forms::CommandButton& button, int sparePixels = 0);

}  // namespace corvimo::platform
