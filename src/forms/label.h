#pragma once

#include "forms/control.h"

#include <QString>

// A caption on a form. "&" marks an access key and is not shown ("&&" shows
// one "&"). With AutoSize the label takes the size of its caption: its width
// and height, or with WordWrap only its height at the width it has.
namespace corvimo::forms {

// The caption as shown: access-key marks removed, "&&" as "&", CR LF as a
// line break.
QString ShownCaption(const QString& caption);

class Label : public Control {
 public:
  explicit Label(const ControlSite& site);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TextAlign Alignment() const { return alignment_; }
  void SetAlignment(TextAlign alignment);
  Border BorderStyle() const { return border_; }
  void SetBorderStyle(Border border);
  // False: the label lets its container show through (the usual look).
  bool Opaque() const { return backColorSet_; }

 protected:
  void ApplyFont() override;
  void CopyFrom(const Control& other) override;
  // A label is read as the text it shows (Qt's own name of a label).
  QString ShownText() const override { return ShownCaption(caption_); }

 private:
  void ApplyText();
  void FitToCaption();

  QString caption_;
  bool wordWrap_ = false;
  bool autoSize_ = false;
  TextAlign alignment_ = TextAlign::Left;
  Border border_ = Border::None;
};

}  // namespace corvimo::forms
