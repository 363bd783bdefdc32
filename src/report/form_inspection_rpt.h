#pragma once

#include "automation/collection.h"
#include "automation/dispatch.h"
#include "automation/variant.h"
#include "forms/forms.h"

#include <QString>

#include <cstdint>

// The inspection report window of a bolt circle: the operator names the
// feature, picks the rows and columns of the report, corrects nominals and
// tolerances (the host re-evaluates them), and ends with OK, Cancel, Repeat
// or Remeasure.
namespace corvimo::report {

class FormInspectionRpt : public forms::Form {
 public:
  FormInspectionRpt();
  ~FormInspectionRpt() override;

  // Shows the window modally and returns how the operator ended it:
  // 1 OK, 2 Cancel, 4 Repeat, 5 Remeasure.
  std::int16_t Invoke(std::int16_t& iMode, const automation::ObjectRef& objNewAgent, QString& sFeatureName,
                      bool& bTouchScreen, bool& bLargeFont, automation::Collection& colSaveRows,
                      automation::Collection& colSaveColumns,
                      const automation::Variant& vRptCmd = automation::Variant::Missing());
};

}  // namespace corvimo::report
