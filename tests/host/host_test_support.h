#pragma once

#include "host/command_list.h"
#include "host/core_data_store.h"
#include "host/feature_library.h"
#include "host/virtual_cmm.h"

#include <QString>

#include <memory>
#include <vector>

// Shared by the host tests: a pattern spec for a part's own pattern, and a
// runner that posts a list's postable records to the machine the way the
// agent does.
namespace corvimo::host::test_support {

// The PatternSpec that measures the part's pattern, at half the plate's depth.
inline PatternSpec SpecFor(const Part& part, bool automatic = true) {
  PatternSpec spec;
  const PartPattern& p = part.pattern;
  spec.kind = p.kind;
  spec.plane = part.plane;
  spec.planeSet = true;
  spec.automatic = automatic;
  spec.compensation = ProbeComp::Internal;
  spec.firstPosition = part.At(p.origin, -part.thickness / 2);
  spec.diameter = p.holeDiameter;
  spec.diameter2 = p.patternDiameter;
  if (p.kind == 14) {
    spec.offset = p.startAngle;
    spec.offset2 = p.angleStep;
    spec.circleCount = p.count1;
  } else {
    spec.offset = p.spacing1;
    spec.offset2 = p.spacing2;
    spec.count1 = p.count1;
    spec.count2 = p.count2;
  }
  spec.clearDirection = part.side;
  spec.altitudeMm = part.thickness / 2 + 10;
  spec.clearanceMm = 2;
  spec.name = QStringLiteral("PAT1");
  spec.tolerances = part.tolerances;
  return spec;
}

struct RunOutcome {
  CmmStatus status = CmmStatus::Ok;
  QString failedCommand;
  int posted = 0;
};

// Posts every postable record until one fails.
inline RunOutcome RunRecords(VirtualCmm& cmm, const std::vector<CommandRecord>& records) {
  RunOutcome outcome;
  for (const CommandRecord& r : records) {
    if (!IsPostable(r.flags)) continue;
    ++outcome.posted;
    outcome.status = cmm.Execute(r.text);
    if (outcome.status != CmmStatus::Ok) {
      outcome.failedCommand = r.text;
      return outcome;
    }
  }
  return outcome;
}

inline RunOutcome Measure(VirtualCmm& cmm, const PatternSpec& spec, int touches) {
  CommandListResult list = BuildCommandList(spec, touches);
  if (!list.ok) return {CmmStatus::BadArgument, list.error, 0};
  return RunRecords(cmm, list.records);
}

}  // namespace corvimo::host::test_support
