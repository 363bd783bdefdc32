// The report graphics library: paints the graph of the core data's current
// feature into a device context. See host/report_graphics.h for the export.
// Only the device context's function table is used, through
// forms/device_context.h: the library links nothing of the window toolkit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "forms/device_context.h"
#include "host/core_data_segment.h"
#include "host/core_data_store.h"
#include "host/pattern_graph.h"
#include "host/report_graphics.h"

namespace {

using corvimo::host::CoreDataBlock;
namespace graph = corvimo::host::graph;

constexpr double kPi = 3.14159265358979323846;

// A table from a toolkit too old to have every function we call is not used.
bool Usable(corvimo_dc* dc) {
  return dc != nullptr && dc->ops != nullptr &&
         dc->ops->size >= offsetof(corvimo_dc_ops, text_out) + sizeof(void*);
}

std::int32_t Px(double v) { return static_cast<std::int32_t>(std::lround(v)); }

corvimo_color Colour(graph::Rgb c) { return CORVIMO_RGB(c.r, c.g, c.b); }

// The toolkit's pens are solid; a dashed circle is drawn as short arcs.
void DashedCircle(corvimo_dc* dc, double cx, double cy, double r) {
  const int dashes = std::max(8, static_cast<int>(2 * kPi * r / 8));
  for (int i = 0; i < dashes; ++i) {
    const double a0 = 2 * kPi * i / dashes;
    const double a1 = a0 + kPi / dashes;  // half of each step drawn
    corvimo_dc_move_to(dc, Px(cx + r * std::cos(a0)), Px(cy - r * std::sin(a0)));
    constexpr int kSteps = 4;
    for (int k = 1; k <= kSteps; ++k) {
      const double a = a0 + (a1 - a0) * k / kSteps;
      corvimo_dc_line_to(dc, Px(cx + r * std::cos(a)), Px(cy - r * std::sin(a)));
    }
  }
}

void Draw(corvimo_dc* dc, const graph::Shape& s) {
  corvimo_dc_set_pen(dc, Colour(s.colour), s.penWidth);
  switch (s.kind) {
    case graph::Shape::Kind::Circle:
      if (s.dashed) {
        DashedCircle(dc, s.x1, s.y1, s.r);
        return;
      }
      if (s.filled) {
        corvimo_dc_set_fill(dc, Colour(s.colour));
      } else {
        corvimo_dc_set_no_fill(dc);
      }
      // Right and bottom edges lie outside the shape.
      corvimo_dc_ellipse(dc, Px(s.x1 - s.r), Px(s.y1 - s.r), Px(s.x1 + s.r) + 1, Px(s.y1 + s.r) + 1);
      corvimo_dc_set_no_fill(dc);
      return;
    case graph::Shape::Kind::Line:
      corvimo_dc_line(dc, Px(s.x1), Px(s.y1), Px(s.x2), Px(s.y2));
      return;
    case graph::Shape::Kind::Text:
      corvimo_dc_set_text_color(dc, Colour(s.colour));
      corvimo_dc_set_font(dc, nullptr, 8, 0);
      corvimo_dc_text_out(dc, Px(s.x1), Px(s.y1), s.text.c_str());
      return;
  }
}

// What the preview shows when there is nothing to draw: a crossed frame.
void DrawNothing(corvimo_dc* dc, std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) {
  const corvimo_color grey = CORVIMO_RGB(160, 160, 160);
  corvimo_dc_set_pen(dc, grey, 1);
  corvimo_dc_set_no_fill(dc);
  corvimo_dc_rectangle(dc, left, top, right, bottom);
  corvimo_dc_line(dc, left, top, right - 1, bottom - 1);
  corvimo_dc_line(dc, left, bottom - 1, right - 1, top);
}

// The block of a DataAddress, read from its published segment; nothing when
// the address names no host's data.
std::optional<graph::GraphInput> GraphOf(std::int32_t address) {
  auto block = std::make_unique<CoreDataBlock>();
  if (!corvimo::host::ReadPublishedCoreData(address, *block)) return std::nullopt;
  return graph::GraphInputFromBlock(*block);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int16_t Vossendra(corvimo_dc* dc, std::int32_t x,
                                                                         std::int32_t y, std::int32_t address) {
  if (!Usable(dc)) return 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  corvimo_dc_get_size(dc, &width, &height);
  if (width - x < 2 || height - y < 2) return 0;

  const std::optional<graph::GraphInput> input = GraphOf(address);
  if (!input) {
    DrawNothing(dc, x, y, width, height);
    return 0;
  }
  const graph::Layout layout = graph::LayOutPatternGraph(*input, x, y, width - x, height - y);
  for (const graph::Shape& shape : layout.shapes) Draw(dc, shape);
  return 1;
}

// Callers load the export as the toolkit's painting function.
static_assert(std::is_same_v<decltype(&Vossendra), corvimo_paint_fn>);
