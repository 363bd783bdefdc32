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

// Why the wizard and the host's feature command library cannot measure the
// pattern (a bolt circle of 2 holes, a grid of 2000, none at all); ""
// when they can. Checked before the job starts.
QString PatternRefusal(const host::PartPattern& pattern);

// Why the host's probe cannot measure the pattern's holes: the agent
// measures a hole only when it is larger than the probe and the host's
// clearance on either side (kHostClearanceMm), and otherwise stops the job
// half way. "" when it can, and for bosses. Lengths in the part's unit.
QString ProbeRefusal(const host::Part& part, bool inches);

// Which of the part's patterns is measured, for the console, when the part
// has more than one ("pattern 2 of 3, a grid"); "" when it has one.
QString PatternChoice(const host::Part& part, int chosen);

// Whether a part file gives its lengths in inches: its first "unit" line
// says "in". A host measuring such a part works in inches.
bool PartFileInInches(const QString& path);

}  // namespace corvimo::host_app
