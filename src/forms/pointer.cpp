/*
 * Maps a pointer shape to the matching Qt standard cursor; the screen's pointer setting hands the
 * result to Qt as the application's override cursor.
 */
#include "forms/pointer.h"

namespace corvimo::forms {

QCursor CursorFor(PointerShape shape) {
  switch (shape) {
    case PointerShape::Cross:
      return QCursor(Qt::CrossCursor);
    case PointerShape::IBeam:
      return QCursor(Qt::IBeamCursor);
    // North-east to south-west sizing is Qt's backward-diagonal cursor, and north-west to
    // south-east its forward-diagonal one.
    case PointerShape::SizeNESW:
      return QCursor(Qt::SizeBDiagCursor);
    case PointerShape::SizeNS:
      return QCursor(Qt::SizeVerCursor);
    case PointerShape::SizeNWSE:
      return QCursor(Qt::SizeFDiagCursor);
    case PointerShape::SizeWE:
      return QCursor(Qt::SizeHorCursor);
    case PointerShape::UpArrow:
      return QCursor(Qt::UpArrowCursor);
    case PointerShape::Hourglass:
      return QCursor(Qt::WaitCursor);
    case PointerShape::NoDrop:
      return QCursor(Qt::ForbiddenCursor);
    // Arrow with hourglass is Qt's busy cursor; the plain hourglass is its wait cursor.
    case PointerShape::ArrowHourglass:
      return QCursor(Qt::BusyCursor);
    case PointerShape::ArrowQuestion:
      return QCursor(Qt::WhatsThisCursor);
    case PointerShape::SizeAll:
      return QCursor(Qt::SizeAllCursor);
    // Default, Arrow and any value not listed give the arrow.
    case PointerShape::Default:
    case PointerShape::Arrow:
      break;
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace corvimo::forms
