#pragma once

#include <QImage>
#include <QString>

// The four pictures a message box can show beside its text. They are painted
// here rather than taken from the desktop theme, so a message looks the same on
// every machine and in every test run.
namespace corvimo::text {

enum class MessageIcon { None, Critical, Question, Exclamation, Information };

// The image-list key of an icon ("Critical", "Question", "Exclamation",
// "Information"); empty for None.
QString MessageIconKey(MessageIcon icon);

// The icon painted on a transparent square of `size` pixels. None gives a
// null image.
//   Critical     a red circle with a white X
//   Question     a blue circle with a white "?"
//   Exclamation  a yellow triangle with a black "!"
//   Information  a blue circle with a white "i"
QImage PaintMessageIcon(MessageIcon icon, int size);

}  // namespace corvimo::text
