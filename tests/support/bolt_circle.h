#pragma once

#include "automation/dispatch.h"

#include <QString>

#include <functional>

// Measuring the host's bolt circle through the feature library, as the
// measurement run does it, without the wizard: the tests that need a measured
// pattern (the report window's, the whole job on the host) start from here.
namespace corvimo::test {

// Lays the host's current feature into the library as the wizard takes it:
// the XY plane, internal probe compensation, six holes found automatically
// from the first one's position, the first angle, a hole's and the pattern
// circle's diameters, the clearance and the tolerances of D, X, Y and P, all
// read from the host's core data. `settings` may set more of the library
// before the command list of four touches a hole is built. Then every
// measuring command of the list goes to `post`, in order.
//
// A list the library refuses fails the test; so does whatever `post` finds
// wrong, and the commands stop at the first fatal failure. Returns the
// number of commands posted.
int MeasureBoltCircle(const automation::ObjectRef& library, const automation::ObjectRef& coreData,
                      const std::function<void(const QString& command)>& post,
                      const std::function<void(const automation::ObjectRef& library)>& settings = {});

}  // namespace corvimo::test
