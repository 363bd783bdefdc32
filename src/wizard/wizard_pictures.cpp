#include "wizard/wizard_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace corvimo::wizard {
namespace {

const QColor kSteel(70, 90, 120);
const QColor kSteelLight(200, 212, 228);
const QColor kPath(190, 40, 40);

QImage Blank(QSize pixels) {
  QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void DrawBoltCircle(QPainter& p, QPointF centre, double radius, int holes, double holeRadius) {
  p.setPen(QPen(kSteel, 1.0, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(kSteel, 1.5));
  p.setBrush(Qt::white);
  for (int i = 0; i < holes; ++i) {
    const double a = 2 * std::numbers::pi * i / holes - std::numbers::pi / 2;
    p.drawEllipse(centre + QPointF(radius * std::cos(a), radius * std::sin(a)), holeRadius, holeRadius);
  }
}

void DrawArrowHead(QPainter& p, QPointF from, QPointF to, double size) {
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  if (length <= 0) return;
  const QPointF u = d / length;
  const QPointF n(-u.y(), u.x());
  const QPolygonF head({to, to - u * size + n * size * 0.5, to - u * size - n * size * 0.5});
  p.setBrush(p.pen().color());
  p.drawPolygon(head);
}

}  // namespace

QImage PaintSideStrip(QSize pixels) {
  QImage image = Blank(pixels);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(QPointF(0, 0), QSizeF(image.size()));
  QLinearGradient shade(r.topLeft(), r.bottomLeft());
  shade.setColorAt(0, QColor(36, 64, 104));
  shade.setColorAt(1, QColor(120, 150, 190));
  p.fillRect(r, shade);

  // A part with a bolt circle in the upper half, a rectangular pattern below.
  const double w = r.width();
  const double plate = w * 0.8;
  const QRectF top(r.center().x() - plate / 2, r.height() * 0.12, plate, plate);
  p.setPen(QPen(QColor(20, 30, 50), 1.5));
  p.setBrush(kSteelLight);
  p.drawRoundedRect(top, 6, 6);
  DrawBoltCircle(p, top.center(), plate * 0.32, 6, plate * 0.06);

  const QRectF bottom(top.left(), r.height() * 0.56, plate, plate * 0.7);
  p.setPen(QPen(QColor(20, 30, 50), 1.5));
  p.setBrush(kSteelLight);
  p.drawRoundedRect(bottom, 6, 6);
  p.setPen(QPen(kSteel, 1.5));
  p.setBrush(Qt::white);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QPointF c(bottom.left() + bottom.width() * (0.2 + 0.3 * col),
                      bottom.top() + bottom.height() * (0.3 + 0.4 * row));
      p.drawEllipse(c, plate * 0.06, plate * 0.06);
    }
  }
  return image;
}

QImage PaintPlanes(QSize pixels) {
  QImage image = Blank(pixels);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = image.width();
  const double h = image.height();

  // An oblique view of the corner of the axes: X runs to the right, Y back
  // and to the right, Z up. The origin sits low on the left.
  const QPointF o(w * 0.30, h * 0.70);
  const QPointF x(w * 0.42, 0);          // along X
  const QPointF y(w * 0.22, -h * 0.22);  // along Y (into the picture)
  const QPointF z(0, -h * 0.50);         // along Z

  auto face = [&](QPointF a, QPointF b, QColor fill) {
    const QPolygonF quad({o, o + a, o + a + b, o + b});
    p.setPen(QPen(kSteel, 1.2));
    p.setBrush(fill);
    p.drawPolygon(quad);
  };
  // Back to front, so the nearer faces are drawn over the farther ones.
  face(z, x, QColor(214, 226, 240, 200));  // ZX: the wall at the back
  face(y, z, QColor(226, 214, 240, 200));  // YZ: the wall on the left
  face(x, y, QColor(214, 240, 218, 220));  // XY: the floor

  // The axes, with arrows and letters at their ends.
  const QFont font(QStringLiteral("Sans Serif"), std::max(7, static_cast<int>(h / 14)), QFont::Bold);
  p.setFont(font);
  auto axis = [&](QPointF d, const QString& name) {
    const QPointF end = o + d * 1.25;
    p.setPen(QPen(QColor(30, 30, 30), 1.6));
    p.drawLine(o, end);
    DrawArrowHead(p, o, end, std::max(5.0, h / 22));
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRectF(end.x() - 12, end.y() - 18, 24, 16), Qt::AlignCenter, name);
  };
  axis(x, QStringLiteral("X"));
  axis(y, QStringLiteral("Y"));
  axis(z, QStringLiteral("Z"));
  return image;
}

QImage PaintMeasuringOrder(MeasuringOrder order, QSize pixels) {
  QImage image = Blank(pixels);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = image.width();
  const double h = image.height();
  p.setPen(QPen(kSteel, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));

  // Three by three holes; rows run along X (left to right), the first row at
  // the bottom as the operator sees the part from the front.
  constexpr int kCount = 3;
  auto at = [&](int along, int across) { return QPointF(w * (0.2 + 0.3 * along), h * (0.8 - 0.3 * across)); };
  const bool byRow = order == MeasuringOrder::DiagonalByRow || order == MeasuringOrder::SquareByRow;
  const bool square = order == MeasuringOrder::SquareByRow || order == MeasuringOrder::SquareByColumn;
  std::vector<QPointF> path;
  for (int outer = 0; outer < kCount; ++outer) {
    for (int k = 0; k < kCount; ++k) {
      const int inner = (square && outer % 2 == 1) ? kCount - 1 - k : k;
      path.push_back(byRow ? at(inner, outer) : at(outer, inner));
    }
  }

  const double hole = std::max(1.5, std::min(w, h) * 0.07);
  p.setPen(QPen(kPath, std::max(1.0, w / 40)));
  for (std::size_t i = 1; i < path.size(); ++i) p.drawLine(path[i - 1], path[i]);
  DrawArrowHead(p, path[path.size() - 2], path.back(), std::max(4.0, w / 8));
  p.setPen(QPen(kSteel, 1));
  p.setBrush(kSteelLight);
  for (const QPointF& c : path) p.drawEllipse(c, hole, hole);
  // The first hole is filled, so the picture shows where the probe starts.
  p.setBrush(kPath);
  p.drawEllipse(path.front(), hole, hole);
  return image;
}

QIcon WizardIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) {
    QImage image = Blank(QSize(size, size));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 30, 50), 1));
    p.setBrush(kSteelLight);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    DrawBoltCircle(p, QPointF(size / 2.0, size / 2.0), size * 0.3, 6, size * 0.08);
    p.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace corvimo::wizard
