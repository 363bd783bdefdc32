#include "wizard/form_bolt_hole.h"

namespace corvimo::wizard {

FormBoltHole::FormBoltHole() : Form(QStringLiteral("FormBoltHole")) {}

FormBoltHole::~FormBoltHole() = default;

bool FormBoltHole::Initialize(const automation::ObjectRef& agent, std::int32_t /*lLanguageID*/, bool& /*bLarge*/,
                              bool& /*bTouch*/) {
  agent_ = agent;
  return true;
}

void FormBoltHole::PageLoad(std::int16_t& /*iStep*/) {}

void FormBoltHole::ShowSelf() { Show(); }

void FormBoltHole::PostEnable() { SetEnabled(true); }

void FormBoltHole::PostDisable() { SetEnabled(false); }

void FormBoltHole::DisableAll(bool /*bDisable*/) {}

}  // namespace corvimo::wizard
