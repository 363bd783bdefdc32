/*
 * Returns the desktop's general font face, or the face set for tests, which wins whenever it is
 * not empty. The system is asked only once a Qt application exists; before that the face is empty.
 */
#include "forms/gui_font.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace corvimo::forms {
namespace {
QString g_faceOverride;
constexpr qsizetype kMaxFaceLength = 79;
}  // namespace

QString GuiFontFace() {
  QString face = g_faceOverride;
  if (face.isEmpty() && QGuiApplication::instance() != nullptr) {
    face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }
  const qsizetype nul = face.indexOf(QChar(u'\0'));
  if (nul >= 0) face.truncate(nul);
  if (face.size() > kMaxFaceLength) face.truncate(kMaxFaceLength);
  return face;
}

void SetGuiFontFaceForTesting(const QString& face) { g_faceOverride = face; }

}  // namespace corvimo::forms
