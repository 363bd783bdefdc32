#pragma once

#include <QString>
#include <optional>

#include "host/part.h"
#include "operator/job_script.h"

// What the operator reads off the drawing of the part on the table: the
// pattern, its places and sizes in the host's units, holes or bosses, and the
// height at which the machine touches them.
namespace corvimo::host_app {

struct PartJob {
  std::optional<scripted::JobDescription> job;
  QString command;  // "CIRCLE" or "RECTANGLE", for the agent's Initialize
  QString summary;  // one line for the console
  QString error;    // when the part has no pattern to measure
};

PartJob DescribePartJob(const host::Part& part, bool inches, int decimals);

// Whether a part file gives its lengths in inches: its first "unit" line
// says "in". A host measuring such a part works in inches.
bool PartFileInInches(const QString& path);

}  // namespace corvimo::host_app
