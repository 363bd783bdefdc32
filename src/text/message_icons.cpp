/*
 * Paints the message-box icons in code as antialiased shapes on a transparent square, and gives
 * each the key it is stored under in an image list. PaintMessageIcon picks one painter per icon:
 * Critical gets a red disc with a white cross, Question and Information share a blue disc with a
 * white glyph, and Exclamation gets a yellow triangle with a black glyph. Every stroke, inset and
 * glyph size is a fraction of the square, so the same code serves any pixel size.
 */
#include "text/message_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace corvimo::text {
namespace {

// A glyph centred in `box`, sized to a fraction of the box so it reads at any
// icon size.
void DrawGlyph(QPainter& painter, const QRectF& box, const QString& glyph, const QColor& colour,
               qreal heightFraction) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  // The font height follows the box, never below 1 pixel: for a 32-pixel icon at 0.62 this is
  // qRound(19.84) = 20 pixels.
  font.setPixelSize(qMax(1, qRound(box.height() * heightFraction)));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter, glyph);
}

void PaintDisc(QPainter& painter, const QRectF& square, const QColor& fill, const QColor& rim) {
  // The rim is 1/24 of the width and at least 1 pixel: 32 / 24 gives about 1.33 pixels.
  const qreal rimWidth = qMax<qreal>(1.0, square.width() / 24.0);
  painter.setPen(QPen(rim, rimWidth));
  painter.setBrush(fill);
  // Half the pen plus half a pixel keeps the whole stroke inside the square; at 32 pixels the
  // inset is about 1.17.
  const qreal inset = rimWidth / 2.0 + 0.5;
  painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
}

void PaintCritical(QPainter& painter, const QRectF& square) {
  PaintDisc(painter, square, QColor(0xd3, 0x2f, 0x2f), QColor(0x8e, 0x1b, 0x1b));
  // Each stroke runs 0.2 of the width from the centre both ways, so 6.4 pixels each way at 32
  // pixels.
  const qreal arm = square.width() * 0.2;
  const QPointF c = square.center();
  QPen pen(Qt::white, square.width() * 0.11, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(pen);
  painter.drawLine(QPointF(c.x() - arm, c.y() - arm), QPointF(c.x() + arm, c.y() + arm));
  painter.drawLine(QPointF(c.x() - arm, c.y() + arm), QPointF(c.x() + arm, c.y() - arm));
}

void PaintBlueDisc(QPainter& painter, const QRectF& square, const QString& glyph) {
  PaintDisc(painter, square, QColor(0x1e, 0x64, 0xc8), QColor(0x0d, 0x3c, 0x82));
  DrawGlyph(painter, square, glyph, Qt::white, 0.62);
}

void PaintExclamation(QPainter& painter, const QRectF& square) {
  const qreal w = square.width();
  const qreal h = square.height();
  const qreal rimWidth = qMax<qreal>(1.0, w / 24.0);
  QPainterPath triangle;
  triangle.moveTo(square.left() + w / 2.0, square.top() + h * 0.06);
  triangle.lineTo(square.right() - w * 0.03, square.bottom() - h * 0.08);
  triangle.lineTo(square.left() + w * 0.03, square.bottom() - h * 0.08);
  triangle.closeSubpath();
  painter.setPen(QPen(QColor(0x8a, 0x6d, 0x00), rimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(QColor(0xff, 0xcc, 0x00));
  painter.drawPath(triangle);
  // The mark sits in the wide lower part of the triangle.
  const QRectF markBox(square.left(), square.top() + h * 0.28, w, h * 0.62);
  // The mark box runs from 28% to 90% of the height, and the glyph fills 0.85 of it: 17 pixels at
  // 32.
  DrawGlyph(painter, markBox, QStringLiteral("!"), Qt::black, 0.85);
}

}  // namespace

QString MessageIconKey(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical:
      return QStringLiteral("Critical");
    case MessageIcon::Question:
      return QStringLiteral("Question");
    case MessageIcon::Exclamation:
      return QStringLiteral("Exclamation");
    case MessageIcon::Information:
      return QStringLiteral("Information");
    case MessageIcon::None:
      break;
  }
  // None has no key, so it never matches an image-list entry.
  return {};
}

QImage PaintMessageIcon(MessageIcon icon, int size) {
  if (icon == MessageIcon::None || size <= 0) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // The corners outside the disc or triangle stay transparent, so the form shows through them.
  image.fill(Qt::transparent);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF square(0, 0, size, size);
  switch (icon) {
    case MessageIcon::Critical:
      PaintCritical(painter, square);
      break;
    case MessageIcon::Question:
      PaintBlueDisc(painter, square, QStringLiteral("?"));
      break;
    case MessageIcon::Exclamation:
      PaintExclamation(painter, square);
      break;
    case MessageIcon::Information:
      PaintBlueDisc(painter, square, QStringLiteral("i"));
      break;
    case MessageIcon::None:
      break;
  }
  // The painter is ended here because the returned copy is made before its destructor would run.
  painter.end();
  return image;
}

}  // namespace corvimo::text
