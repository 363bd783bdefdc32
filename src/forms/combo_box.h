#pragma once

#include "forms/control.h"

#include <QString>
#include <QStringList>

#include <functional>

// A list that drops down: a drop-down combo (an edit box with a list) or a
// drop-down list (a choice from the list only). List entries are counted from
// 0; ListIndex -1 means no entry is chosen, which is also where a new list
// starts. Click runs when the operator picks an entry (even the one already
// chosen) and when code sets ListIndex to another entry. Change runs when the
// operator edits the text of a drop-down combo or code sets a different text;
// picking an entry is a Click, not a Change.
namespace corvimo::forms {

enum class ComboStyle { DropDownCombo = 0, DropDownList = 2 };

class ComboBox : public Control {
 public:
  explicit ComboBox(const ControlSite& site);

  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle style);

  // Adds an entry at the end, or before the entry at index.
  void AddItem(const QString& text, int index = -1);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const;
  QString List(int index) const;
  void SetList(int index, const QString& text);
  long ItemData(int index) const;
  void SetItemData(int index, long data);
  int ListIndex() const;
  // Raises 380 for an index outside -1 .. ListCount() - 1.
  void SetListIndex(int index);
  // The edit text of a drop-down combo; the chosen entry of a drop-down
  // list. Setting the text of a drop-down list chooses the entry of that text
  // and raises 383 when there is none.
  QString Text() const;
  void SetText(const QString& text);

  std::function<void()> Click;
  std::function<void()> Change;

 protected:
  bool CanTakeFocus() const override { return true; }
  bool WheelChangesValue() const override { return true; }
  void ApplyColors() override;
  void CopyFrom(const Control& other) override;
  void DetachWidget() override;
  QString ShownText() const override { return Text(); }
  void ApplyAccessibleTexts(const QString& name, const QString& description) override;

 private:
  void InstallEditor();
  void CheckIndex(int index, bool allowEnd) const;

  class Edit;

  ComboStyle style_ = ComboStyle::DropDownCombo;
};

}  // namespace corvimo::forms
