/*
 * Drawing into a window's picture box from plain C.
 *
 * A picture box hands out a device context: a pointer-sized handle that a
 * library loaded at run time can paint into without linking against the
 * window toolkit. The handle points at a table of drawing functions, so the
 * library needs nothing but this header:
 *
 *   int16_t PaintGraph(corvimo_dc* dc, int32_t x, int32_t y, int32_t data) {
 *     int32_t width, height;
 *     corvimo_dc_get_size(dc, &width, &height);
 *     corvimo_dc_set_pen(dc, CORVIMO_RGB(0, 0, 255), 2);
 *     corvimo_dc_ellipse(dc, 10, 10, width - 10, height - 10);
 *     return 0;
 *   }
 *
 * Coordinates are pixels from the top left corner of the drawing area, x to
 * the right and y down. Rectangles are given by their left, top, right and
 * bottom edges; the right and bottom edges are outside the shape. Colours are
 * 0x00BBGGRR. Texts are UTF-8. A handle stays valid while its picture box
 * exists; everything drawn stays in the box until it is cleared.
 */
#ifndef CORVIMO_FORMS_DEVICE_CONTEXT_H
#define CORVIMO_FORMS_DEVICE_CONTEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t corvimo_color;

#define CORVIMO_RGB(r, g, b) \
  ((corvimo_color)(((uint32_t)(r)&0xFFu) | (((uint32_t)(g)&0xFFu) << 8) | (((uint32_t)(b)&0xFFu) << 16)))

typedef struct corvimo_dc corvimo_dc;

typedef struct corvimo_dc_ops {
  /* sizeof(corvimo_dc_ops) of the toolkit that filled the table; later
     versions only append functions. */
  uint32_t size;
  /* Size of the drawing area. */
  void (*get_size)(corvimo_dc* dc, int32_t* width, int32_t* height);
  /* Outline of lines and shapes; a width of 0 draws one pixel wide. */
  void (*set_pen)(corvimo_dc* dc, corvimo_color color, int32_t width);
  /* Fill of ellipses and rectangles, or none (outline only; the start). */
  void (*set_fill)(corvimo_dc* dc, corvimo_color color);
  void (*set_no_fill)(corvimo_dc* dc);
  /* Text colour and font; a NULL or empty face keeps the box's face. Size in
     points. Text is drawn without background. */
  void (*set_text_color)(corvimo_dc* dc, corvimo_color color);
  void (*set_font)(corvimo_dc* dc, const char* face, int32_t point_size, int32_t bold);
  /* Lines: from the current position to a point, which becomes current. */
  void (*move_to)(corvimo_dc* dc, int32_t x, int32_t y);
  void (*line_to)(corvimo_dc* dc, int32_t x, int32_t y);
  void (*ellipse)(corvimo_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void (*rectangle)(corvimo_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
  /* A rectangle filled with a colour, no outline. */
  void (*fill_rect)(corvimo_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    corvimo_color color);
  void (*set_pixel)(corvimo_dc* dc, int32_t x, int32_t y, corvimo_color color);
  /* Text with its top left corner at x, y. */
  void (*text_out)(corvimo_dc* dc, int32_t x, int32_t y, const char* text);
  void (*text_extent)(corvimo_dc* dc, const char* text, int32_t* width, int32_t* height);
  /* Erases everything drawn. */
  void (*clear)(corvimo_dc* dc);
} corvimo_dc_ops;

struct corvimo_dc {
  const corvimo_dc_ops* ops;
};

static inline void corvimo_dc_get_size(corvimo_dc* dc, int32_t* width, int32_t* height) {
  dc->ops->get_size(dc, width, height);
}
static inline void corvimo_dc_set_pen(corvimo_dc* dc, corvimo_color color, int32_t width) {
  dc->ops->set_pen(dc, color, width);
}
static inline void corvimo_dc_set_fill(corvimo_dc* dc, corvimo_color color) { dc->ops->set_fill(dc, color); }
static inline void corvimo_dc_set_no_fill(corvimo_dc* dc) { dc->ops->set_no_fill(dc); }
static inline void corvimo_dc_set_text_color(corvimo_dc* dc, corvimo_color color) {
  dc->ops->set_text_color(dc, color);
}
static inline void corvimo_dc_set_font(corvimo_dc* dc, const char* face, int32_t point_size, int32_t bold) {
  dc->ops->set_font(dc, face, point_size, bold);
}
static inline void corvimo_dc_move_to(corvimo_dc* dc, int32_t x, int32_t y) { dc->ops->move_to(dc, x, y); }
static inline void corvimo_dc_line_to(corvimo_dc* dc, int32_t x, int32_t y) { dc->ops->line_to(dc, x, y); }
static inline void corvimo_dc_line(corvimo_dc* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->ops->move_to(dc, x1, y1);
  dc->ops->line_to(dc, x2, y2);
}
static inline void corvimo_dc_ellipse(corvimo_dc* dc, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom) {
  dc->ops->ellipse(dc, left, top, right, bottom);
}
static inline void corvimo_dc_rectangle(corvimo_dc* dc, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom) {
  dc->ops->rectangle(dc, left, top, right, bottom);
}
static inline void corvimo_dc_fill_rect(corvimo_dc* dc, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom, corvimo_color color) {
  dc->ops->fill_rect(dc, left, top, right, bottom, color);
}
static inline void corvimo_dc_set_pixel(corvimo_dc* dc, int32_t x, int32_t y, corvimo_color color) {
  dc->ops->set_pixel(dc, x, y, color);
}
static inline void corvimo_dc_text_out(corvimo_dc* dc, int32_t x, int32_t y, const char* text) {
  dc->ops->text_out(dc, x, y, text);
}
static inline void corvimo_dc_text_extent(corvimo_dc* dc, const char* text, int32_t* width, int32_t* height) {
  dc->ops->text_extent(dc, text, width, height);
}
static inline void corvimo_dc_clear(corvimo_dc* dc) { dc->ops->clear(dc); }

/* The shape of a painting export of a graphics library: it paints into dc
   and returns a status that callers may ignore. The other arguments are the
   library's own: a place, and a 32-bit number naming the data to draw (a
   handle the library resolves, never a pointer, since the data may live in
   another process). */
typedef int16_t (*corvimo_paint_fn)(corvimo_dc* dc, int32_t x, int32_t y, int32_t data);

#ifdef __cplusplus
}
#endif

#endif /* CORVIMO_FORMS_DEVICE_CONTEXT_H */
