#pragma once

#include <QFont>
#include <QString>

namespace corvimo::forms {

// The font properties a form or a control keeps as set: face, size in points,
// bold and italic. A control starts with its form's and an array element
// copies its model's, so the four travel together.
struct FontState {
  QString name;
  double size = 8;
  bool bold = false;
  bool italic = false;

  // Takes a new size; raises 5 "Invalid font size" with the owner's name as
  // source for a size that is not above 0, leaving the old size.
  void SetSize(double points, const QString& source);
  QFont ToQFont() const;
};

}  // namespace corvimo::forms
