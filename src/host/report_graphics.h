#pragma once

#include <QString>
#include <cstdint>

#include "forms/device_context.h"
#include "forms/paint_library.h"

// The host's report graphics library. The system names it "Plenwick.DLL";
// on Linux the file is "Plenwick.so" (forms::SharedLibraryFileName), in the
// host's Bin folder. It exports one C function of the toolkit's painting
// shape (corvimo_paint_fn):
//
//   int16_t Vossendra(corvimo_dc* dc, int32_t x, int32_t y, int32_t address)
//
// which paints the graph of the current feature into the device context `dc`
// (a picture box's handle, pointer-sized) with the graph's top-left corner at
// pixel (x, y); the report window passes 0, 0. `address` is the core data's
// DataAddress, the 32-bit handle of the host's core-data store: the library
// maps that store's published segment read-only, so it works whichever
// process the caller and the host run in. It answers 1 when it drew a bolt
// circle, 0 when the address held none or named no published store (it then
// draws a crossed frame, so an empty preview is visibly empty).
namespace corvimo::host {

inline constexpr char kReportGraphicsLibraryName[] = "Plenwick.DLL";
inline constexpr char kReportGraphicsExport[] = "Vossendra";

using VossendraFunction = corvimo_paint_fn;
using forms::SharedLibraryFileName;

// The loaded library (the toolkit's loader: Loaded, Error, FilePath, and
// Paint, which calls Vossendra and answers 0 when the library is not
// loaded). The host unloads it when the last copy is dropped.
class ReportGraphicsLibrary : public forms::PaintLibrary {
 public:
  // Loads <folder>/Plenwick.so and resolves Vossendra. Fails (Loaded() false,
  // Error() says why) when the file is missing, is no library or lacks the
  // export.
  explicit ReportGraphicsLibrary(const QString& binFolder);
  ~ReportGraphicsLibrary();
};

}  // namespace corvimo::host
