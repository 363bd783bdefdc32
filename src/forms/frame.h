#pragma once

#include "forms/control.h"

#include <QString>

// A frame: a captioned border around a group of controls (its option buttons
// form one group). Places of the controls inside are measured from the
// frame's top left corner, caption included.
namespace corvimo::forms {

class Frame : public Control {
 public:
  explicit Frame(const ControlSite& site);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

 protected:
  void CopyFrom(const Control& other) override;
  QString ShownText() const override;
  QString OwnAccessibleName() const override;

 private:
  QString caption_;
};

}  // namespace corvimo::forms
