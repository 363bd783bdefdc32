#pragma once

#include "automation/dispatch.h"

// The automation face of a text box. It outlives the box if a caller keeps
// it; once the box is gone every member raises 91.
namespace corvimo::forms {

class TextBox;

class TextBoxObject : public automation::DispatchObject<TextBoxObject> {
 public:
  explicit TextBoxObject(TextBox* box) : box_(box) {}
  static const automation::MemberTable<TextBoxObject>& Members();

  TextBox& Box() const;
  void Detach() { box_ = nullptr; }

 private:
  TextBox* box_;
};

}  // namespace corvimo::forms
