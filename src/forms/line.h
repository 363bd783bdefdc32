#pragma once

#include "forms/control.h"

// A straight line between two points of its container, in twips; used for
// etched separators (a shadow line above a highlight line).
namespace corvimo::forms {

class Line : public Control {
 public:
  explicit Line(const ControlSite& site);

  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  int X2() const { return x2_; }
  int Y2() const { return y2_; }
  void SetEnds(int x1, int y1, int x2, int y2);
  OleColor BorderColor() const { return borderColor_; }
  void SetBorderColor(OleColor color);
  // In pixels.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);

  // Move places the line's bounding box: the ends keep their direction.
  void Move(int left, int top, int width, int height) override;

 protected:
  bool HasFont() const override { return false; }
  void ApplyGeometry() override;
  void ApplyColors() override;
  void CopyFrom(const Control& other) override;

 private:
  class Stroke;

  int x1_ = 0;
  int y1_ = 0;
  int x2_ = 0;
  int y2_ = 0;
  OleColor borderColor_ = kSysColorWindowText;
  int borderWidth_ = 1;
};

}  // namespace corvimo::forms
