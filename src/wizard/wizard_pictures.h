#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

// The wizard's pictures, drawn when the window is built so that they are sharp
// at any screen resolution: the strip on the left of the window, the three
// working planes of the plane page, the four measuring orders of the order
// page, and the window's icon.
namespace corvimo::wizard {

// The measuring orders in the order of the option buttons on the order page.
enum class MeasuringOrder { DiagonalByRow = 0, DiagonalByColumn = 1, SquareByRow = 2, SquareByColumn = 3 };

// The decorative strip: a bolt circle over a shaded band.
QImage PaintSideStrip(QSize pixels);

// The three planes around a corner of the axes: XY as the floor at the front
// right, YZ as the wall on the left, ZX as the wall at the back right, which is
// where the plane page puts their option buttons.
QImage PaintPlanes(QSize pixels);

// A rectangular pattern of holes with the path the probe takes through them.
QImage PaintMeasuringOrder(MeasuringOrder order, QSize pixels);

QIcon WizardIcon();

}  // namespace corvimo::wizard
