#pragma once

#include "automation/dispatch.h"
#include "automation/variant.h"
#include "forms/forms.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace corvimo::touch {
class ScreenRes;
}

// The bolt pattern wizard: the window the operator sees once the host has
// created the agent. It holds eight page panels and shows one at a time, in
// the order the agent's step machine asks for them with PageLoad:
//
//   panel  step  page
//   0      1     measuring mode and feature type
//   1      2     working plane
//   2      3     bolt circle parameters
//   3      4     nominal of the whole pattern
//   4      5     nominals and tolerances of the circles, bolt circle
//   5      7     rectangular pattern parameters
//   6      8     measuring order
//   7      9     nominals and tolerances of the circles, rectangular pattern
//
// The window keeps no copy of what the operator enters: every accepted change
// of a box, option, list or check box goes straight into the agent (and
// through it into the host's feature command library). Its Next, Back and
// Cancel buttons only set the agent's Advance, Back and Cancel flags; the step
// machine, which waits on those flags, decides what comes next.
//
// The agent creates the window, calls Initialize (which loads it hidden and
// arms a one-shot timer) and returns to its host; the timer's first tick
// calls the agent's MainThread, inside which the whole job runs.
namespace corvimo::wizard {

class FormBoltHole : public forms::Form {
 public:
  FormBoltHole();
  ~FormBoltHole() override;

  // agent: the Measure object, called by member name (automation::Call/Get/Let). The window holds it
  // weakly (std::weak_ptr<automation::Dispatch>, locked for each call): the agent owns the window, and a
  // strong reference back would keep both alive for ever when a host drops the agent without Terminate.
  bool Initialize(const automation::ObjectRef& agent, std::int32_t lLanguageID, bool& bLarge, bool& bTouch);
  void PageLoad(std::int16_t& iStep);
  void ShowSelf();
  void PostEnable();
  void PostDisable();
  void DisableAll(bool bDisable);

  // The page panel now shown (0 to 7).
  std::int16_t CurrentPage() const { return currentPage_; }
  // The help topic of the page now shown.
  std::int32_t HelpContext() const { return helpContext_; }
  // Whether Help found a help file for the host's language.
  bool HelpAvailable() const { return helpAvailable_; }
  // The number format of every value shown ("0.0000" for four decimals).
  const QString& DisplayFormat() const { return displayFormat_; }
  // 1 after a txtData box's text changed to a non-empty text other than the
  // agent's own value shown by a page load (so: typed, pasted or entered on
  // the keypad since the page was loaded, or set by the defaults), until the
  // plus-to-minus copy of that box or the next page load clears it.
  std::int16_t ModifiedFlag(int index) const { return modifiedFlags_.at(static_cast<std::size_t>(index)); }

 protected:
  void OnLoad() override;

 private:
  // Design: the window, its bottom row and the controls of each page.
  void BuildWindow();
  void BuildModePage();
  void BuildPlanePage();
  void BuildCircleParameterPage();
  void BuildPatternNominalPage();
  void BuildCircleTolerancePage();
  void BuildRectangleParameterPage();
  void BuildOrderPage();
  void BuildRectangleTolerancePage();
  void AddParameterRow(forms::PictureBox* page, int index, int labelLeft, int labelWidth, int boxLeft,
                       int top, const char* caption, const char* tag, int labelHeight = 285);
  void AddDataBox(forms::Control* container, int index, int left, int top, int width, int height,
                  const char* tag);
  void AddGridRowLabel(forms::PictureBox* page, int index, const char* caption, int gridTop, int rowTop);
  void AddCharClassLabel(forms::PictureBox* page, int index, int top);
  struct ToleranceGridRow;
  struct ToleranceGridDesign;
  void BuildToleranceGrid(const ToleranceGridDesign& design);
  void WireEvents();
  void PaintPictures();

  // Load: fonts and sizes, the bottom row from the right, the window's height.
  void LayOutButtons();
  void FitButtonCaptions();

  // Pages.
  void HidePage(int page);
  void LoadPageCaptions(int page);
  void FitPageCaptions(int page);
  void ShowTolerances(const char* key, int plusBox, int minusBox);
  void ShowPlusTolerance(const char* key, int plusBox);
  void ShowValue(int dataBox, const char* member);
  void ShowCount(int paramBox, const automation::Variant& held);
  int PlaneIndex() const;
  QString ActivePlane() const;

  // Entry.
  void LoadDefaults();
  void UpdateButtons(int page);
  void StoreField(const QString& tag, const QString& text);
  void OnParamChange(int index);
  void OnParamLostFocus(int index);
  void OnDataChange(int index);
  void OnDataLostFocus(int index);
  void CopyPlusToMinus(int plusBox);
  void OnTouchEntry(forms::TextBox& box, const QString& prompt, int dataBox = -1);
  bool IsKeypadEcho(int dataBox) const;
  QString Formatted(const QString& text) const;

  // Buttons.
  void OnNext();
  void OnBack();
  void OnCancel();
  void OnHelp();
  void OnTimer();

  // Calls on the agent, which must still be there.
  automation::ObjectRef Agent() const;
  automation::ObjectRef Library() const;
  automation::Variant AgentGet(const char* member) const;
  void AgentLet(const char* member, const automation::Variant& value) const;

  forms::PictureBox* picType;
  forms::ControlArray<forms::PictureBox> picAgent{QStringLiteral("picAgent")};
  forms::ControlArray<forms::Line> Line1{QStringLiteral("Line1")};
  forms::CommandButton* cmdBack;
  forms::CommandButton* cmdNext;
  forms::CommandButton* cmdCancel;
  forms::CommandButton* cmdHelp;
  forms::Timer* Timer1;

  forms::ControlArray<forms::Label> lblHeading{QStringLiteral("lblHeading")};
  forms::ControlArray<forms::Frame> fraMode{QStringLiteral("fraMode")};
  forms::ControlArray<forms::OptionButton> optMode{QStringLiteral("optMode")};
  forms::ControlArray<forms::OptionButton> optType{QStringLiteral("optType")};
  forms::ControlArray<forms::Label> Label2{QStringLiteral("Label2")};
  forms::ControlArray<forms::PictureBox> Image1{QStringLiteral("Image1")};
  forms::ControlArray<forms::OptionButton> optPlane{QStringLiteral("optPlane")};
  forms::ControlArray<forms::Label> lblParam{QStringLiteral("lblParam")};
  forms::ControlArray<forms::TextBox> txtParam{QStringLiteral("txtParam")};
  forms::ControlArray<forms::Label> lblClearDir{QStringLiteral("lblClearDir")};
  forms::ControlArray<forms::OptionButton> optClearDir{QStringLiteral("optClearDir")};
  forms::ControlArray<forms::Label> lblCol{QStringLiteral("lblCol")};
  forms::ControlArray<forms::Label> lblRow{QStringLiteral("lblRow")};
  forms::ControlArray<forms::TextBox> txtData{QStringLiteral("txtData")};
  forms::ControlArray<forms::PictureBox> Picture3{QStringLiteral("Picture3")};
  forms::ControlArray<forms::Label> lblCharClass{QStringLiteral("lblCharClass")};
  forms::ControlArray<forms::ComboBox> cboCharClass{QStringLiteral("cboCharClass")};
  forms::ControlArray<forms::CheckBox> chkIncludeValues{QStringLiteral("chkIncludeValues")};
  forms::ControlArray<forms::OptionButton> optOrder{QStringLiteral("optOrder")};
  forms::ControlArray<forms::PictureBox> picPattern{QStringLiteral("picPattern")};

  std::weak_ptr<automation::Dispatch> agent_;
  std::unique_ptr<touch::ScreenRes> scaling_;
  std::int16_t currentPage_ = 0;
  std::array<bool, 8> pendingCaptions_{};
  bool helpAvailable_ = false;
  std::int32_t helpContext_ = 3;
  QString displayFormat_;
  std::int16_t decimals_ = 0;
  std::array<std::int16_t, 31> modifiedFlags_{};
  // While a page load puts the agent's own values into its boxes.
  bool showingAgentValues_ = false;
  // The txtData box whose keypad is open (-1: none), and its text before.
  int touchEntryBox_ = -1;
  QString touchEntryText_;
};

}  // namespace corvimo::wizard
