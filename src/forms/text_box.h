#pragma once

#include "automation/variant.h"
#include "forms/control.h"

#include <QString>

#include <functional>
#include <memory>

// An entry box, single- or multi-line. Change runs whenever the text becomes
// a different text, typed by the operator or set by code; setting the text it
// already has runs nothing. Setting the text puts the caret at its start.
// Locked boxes take the focus and select but can't be edited. MaxLength
// limits what the operator types or pastes, not what code sets.
//
// Object() is the box as an automation object (members Text, Locked,
// Enabled, Visible, Tag, Name, Index, MaxLength, SelStart, SelLength,
// SelText, SetFocus), for code that is handed a control by reference.
namespace corvimo::forms {

class TextBoxObject;

class TextBox : public Control {
 public:
  explicit TextBox(const ControlSite& site);
  ~TextBox() override;

  QString Text() const;
  void SetText(const QString& text);
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  // Multi-line boxes keep line breaks as "\n".
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool multiLine);
  // 0: no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int maxLength);
  TextAlign Alignment() const { return alignment_; }
  void SetAlignment(TextAlign alignment);
  Border BorderStyle() const { return border_; }
  void SetBorderStyle(Border border);

  // Selection, counted in characters from 0. Setting SelStart moves the
  // caret and clears the selection; SelLength selects from SelStart.
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  QString SelText() const;
  void SetSelText(const QString& text);

  automation::ObjectRef Object();

  std::function<void()> Change;

 protected:
  bool CanTakeFocus() const override { return true; }
  bool FocusBeforeMouseDown() const override { return true; }
  void ApplyColors() override;
  void CopyFrom(const Control& other) override;
  bool AcceptsTypedCharacter(std::int16_t keyAscii) override;
  QString ShownText() const override { return Text(); }

 private:
  QWidget* CreateEditor();
  void OnEditorTextChanged();
  void ApplyEditorSettings();

  QString lastText_;
  bool settingText_ = false;
  bool locked_ = false;
  bool multiLine_ = false;
  int maxLength_ = 0;
  TextAlign alignment_ = TextAlign::Left;
  Border border_ = Border::FixedSingle;
  std::shared_ptr<TextBoxObject> object_;
};

}  // namespace corvimo::forms
