/*
 * Adapts the real wizard and report forms to the agent's window interfaces and keeps the one
 * factory the agent creates its windows with. Factory() holds a function-local static that starts
 * as the default factory on first use. SetWindowFactory fills any empty member from the defaults
 * before replacing it, so both members of the current factory are always callable.
 */
#include "agent/agent_windows.h"

#include "report/report_window.h"
#include "wizard/form_bolt_hole.h"

#include <utility>

namespace corvimo::agent {

namespace {

// Forwards every WizardWindow call unchanged to the FormBoltHole it owns; the form lives and dies
// with this adapter.
class RealWizard final : public WizardWindow {
 public:
  bool Initialize(const automation::ObjectRef& agent, std::int32_t lLanguageID, bool& bLarge,
                  bool& bTouch) override {
    return form_.Initialize(agent, lLanguageID, bLarge, bTouch);
  }
  void PageLoad(std::int16_t& iStep) override { form_.PageLoad(iStep); }
  void ShowSelf() override { form_.ShowSelf(); }
  void PostEnable() override { form_.PostEnable(); }
  void PostDisable() override { form_.PostDisable(); }
  void DisableAll(bool bDisable) override { form_.DisableAll(bDisable); }
  void Show() override { form_.Show(); }
  void Hide() override { form_.Hide(); }
  QString Caption() const override { return form_.Caption(); }
  void SetMousePointer(forms::PointerShape shape) override { form_.SetMousePointer(shape); }
  void Unload() override { form_.Unload(); }

 private:
  wizard::FormBoltHole form_;
};

// Forwards the three ReportWindow calls to its FormInspectionRpt, passing the by-reference
// arguments through so the form's changes reach the caller.
class RealReport final : public ReportWindow {
 public:
  std::int16_t Invoke(std::int16_t& iMode, const automation::ObjectRef& objNewAgent, QString& sFeatureName,
                      bool& bTouchScreen, bool& bLargeFont, automation::Collection& colSaveRows,
                      automation::Collection& colSaveColumns) override {
    return form_.Invoke(iMode, objNewAgent, sFeatureName, bTouchScreen, bLargeFont, colSaveRows,
                        colSaveColumns);
  }
  void SetFocus() override { form_.SetFocus(); }
  void Unload() override { form_.Unload(); }

 private:
  report::FormInspectionRpt form_;
};

WindowFactory& Factory() {
  static WindowFactory factory = DefaultWindowFactory();
  return factory;
}

}  // namespace

WindowFactory DefaultWindowFactory() {
  return {[] { return std::unique_ptr<WizardWindow>(std::make_unique<RealWizard>()); },
          [] { return std::unique_ptr<ReportWindow>(std::make_unique<RealReport>()); }};
}

void SetWindowFactory(WindowFactory factory) {
  // Built fresh on each call; only the members the caller left empty are taken from it.
  const WindowFactory defaults = DefaultWindowFactory();
  if (!factory.wizard) factory.wizard = defaults.wizard;
  if (!factory.report) factory.report = defaults.report;
  Factory() = std::move(factory);
}

const WindowFactory& CurrentWindowFactory() { return Factory(); }

}  // namespace corvimo::agent
