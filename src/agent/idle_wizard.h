#pragma once

#include "agent/agent_windows.h"

#include <QString>

#include <cstdint>

namespace corvimo::agent {

// A wizard that takes Initialize and does nothing else: no page, no window,
// so the agent's step machine never starts. For the code that drives the
// agent's report on its own (the report window's benchmark and tests);
// a caller that wants more (a page history, a caption of its own) overrides
// those calls.
class IdleWizard : public WizardWindow {
 public:
  bool Initialize(const automation::ObjectRef&, std::int32_t, bool&, bool&) override { return true; }
  void PageLoad(std::int16_t&) override {}
  void ShowSelf() override {}
  void PostEnable() override {}
  void PostDisable() override {}
  void DisableAll(bool) override {}
  void Show() override {}
  void Hide() override {}
  QString Caption() const override { return QStringLiteral("Bolt Circle"); }
  void SetMousePointer(forms::PointerShape) override {}
  void Unload() override {}
};

}  // namespace corvimo::agent
