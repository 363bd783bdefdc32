// The report graphics library: paints the graph of the core data's current
// feature into a device context. See host/report_graphics.h for the export.
#include "host/core_data_store.h"
#include "host/pattern_graph.h"
#include "host/report_graphics.h"

#include <cstdint>

namespace {

using corvimo::host::CoreDataBlock;
namespace graph = corvimo::host::graph;

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int16_t Vossendra(std::intptr_t dc, std::int32_t x,
                                                                        std::int32_t y, std::intptr_t address) {
  (void)dc;
  (void)x;
  (void)y;
  if (address == 0) return 0;
  const auto* block = reinterpret_cast<const CoreDataBlock*>(address);
  return graph::GraphInputFromBlock(*block) ? 1 : 0;
}
