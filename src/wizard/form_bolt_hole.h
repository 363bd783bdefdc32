#pragma once

#include "automation/dispatch.h"
#include "automation/variant.h"
#include "forms/forms.h"

#include <cstdint>
#include <memory>

// The bolt pattern wizard: the window the operator sees once the host has
// created the agent. It holds eight page panels and shows one at a time, in
// the order the agent's step machine asks for them with PageLoad. Its
// buttons only set the agent's Advance, Back and Cancel flags; the step
// machine, which waits on those flags, decides what comes next.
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

 private:
  std::weak_ptr<automation::Dispatch> agent_;
};

}  // namespace corvimo::wizard
