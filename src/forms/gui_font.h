#pragma once

#include <QString>

// The face of the desktop's default user-interface font, which every window
// of the system takes.
namespace corvimo::forms {

// The face name, cut at its first NUL and to at most 79 characters (the
// longest face name a font description holds).
QString GuiFontFace();

// Pretends another desktop font; an empty name returns to the real one.
void SetGuiFontFaceForTesting(const QString& face);

}  // namespace corvimo::forms
