#include "report/form_inspection_rpt.h"

namespace corvimo::report {

FormInspectionRpt::FormInspectionRpt() : Form("frmInspectionRpt") {}

FormInspectionRpt::~FormInspectionRpt() = default;

std::int16_t FormInspectionRpt::Invoke(std::int16_t& /*iMode*/, const automation::ObjectRef& /*objNewAgent*/,
                                        QString& /*sFeatureName*/, bool& /*bTouchScreen*/, bool& /*bLargeFont*/,
                                        automation::Collection& /*colSaveRows*/,
                                        automation::Collection& /*colSaveColumns*/,
                                        const automation::Variant& /*vRptCmd*/) {
  // The window is not built yet; until it is, every report ends as Cancel.
  return 2;
}

}  // namespace corvimo::report
