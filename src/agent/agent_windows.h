#pragma once

#include "automation/collection.h"
#include "automation/dispatch.h"
#include "automation/variant.h"
#include "forms/screen.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The two windows the agent drives, the wizard and the inspection report, as
// the agent sees them: only the calls it makes. The agent creates them through
// a factory so that its step machine and measurement run can be tested against
// scripted windows; the default factory makes the real FormBoltHole and
// FormInspectionRpt (agent_windows.cpp).
namespace corvimo::agent {

class WizardWindow {
 public:
  virtual ~WizardWindow() = default;

  virtual bool Initialize(const automation::ObjectRef& agent, std::int32_t lLanguageID, bool& bLarge,
                          bool& bTouch) = 0;
  virtual void PageLoad(std::int16_t& iStep) = 0;
  virtual void ShowSelf() = 0;
  virtual void PostEnable() = 0;
  virtual void PostDisable() = 0;
  virtual void DisableAll(bool bDisable) = 0;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual QString Caption() const = 0;
  virtual void SetMousePointer(forms::PointerShape shape) = 0;
  virtual void Unload() = 0;
};

// Result codes of ReportWindow::Invoke.
namespace report_result {
inline constexpr std::int16_t Ok = 1;
inline constexpr std::int16_t Cancel = 2;
inline constexpr std::int16_t Repeat = 4;
inline constexpr std::int16_t Remeasure = 5;
}  // namespace report_result

class ReportWindow {
 public:
  virtual ~ReportWindow() = default;

  // Shows the report modally and returns one of report_result.
  virtual std::int16_t Invoke(std::int16_t& iMode, const automation::ObjectRef& objNewAgent,
                              QString& sFeatureName, bool& bTouchScreen, bool& bLargeFont,
                              automation::Collection& colSaveRows, automation::Collection& colSaveColumns) = 0;
  // Brings the window forward, also out of a minimized state.
  virtual void SetFocus() = 0;
  // Ends the modal show at once (the host terminated the agent).
  virtual void Unload() = 0;
};

struct WindowFactory {
  std::function<std::unique_ptr<WizardWindow>()> wizard;
  std::function<std::unique_ptr<ReportWindow>()> report;
};

// The real windows.
WindowFactory DefaultWindowFactory();

// The factory every Measure created from now on uses; an empty member falls
// back to the real window. Tests replace it and restore the default.
void SetWindowFactory(WindowFactory factory);
const WindowFactory& CurrentWindowFactory();

}  // namespace corvimo::agent
