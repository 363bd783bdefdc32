#pragma once

#include "forms/control.h"

#include <QString>

#include <functional>

// A strip of tabs over a framed area. The strip holds no controls: a window
// lays its panels over the area and shows the panel of the chosen tab. Tabs
// are counted from 0. When the chosen tab is about to change (a click, the
// keyboard or code), BeforeClick runs while SelectedIndex still names the
// old tab and may cancel the change; then the tab changes and Click runs.
namespace corvimo::forms {

class TabStrip : public Control {
 public:
  explicit TabStrip(const ControlSite& site);

  // Adds a tab at the end and returns its index.
  int AddTab(const QString& caption, const QString& key = {}, const QString& toolTip = {});
  int TabCount() const;
  QString TabCaption(int index) const;
  void SetTabCaption(int index, const QString& caption);
  QString TabKey(int index) const;
  QString TabToolTip(int index) const;
  void SetTabToolTip(int index, const QString& toolTip);
  // The index of a tab by its key, -1 when no tab has it.
  int IndexOfKey(const QString& key) const;

  int SelectedIndex() const { return selected_; }
  // Chooses a tab as a click on it would; raises 380 for an index that is
  // not a tab.
  void SetSelectedIndex(int index);

  std::function<void(bool& cancel)> BeforeClick;
  std::function<void()> Click;

 protected:
  bool CanTakeFocus() const override { return true; }
  bool WheelChangesValue() const override { return true; }
  void DetachWidget() override;

 private:
  class Strip;
  class Bar;
  void OnBarChanged(int index);

  int selected_ = -1;
  bool reverting_ = false;
};

}  // namespace corvimo::forms
