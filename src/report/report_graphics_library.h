#pragma once

#include "forms/device_context.h"
#include "forms/paint_library.h"

#include <QString>

#include <cstdint>

// The host's report graphics library, which paints the measured feature's
// graph into the report window's preview. The host names it "Plenwick.DLL";
// here that is the file "Plenwick.so" in the host's Bin folder, loaded by
// exactly that path (no search, no other name), and its export
//
//   int16_t Vossendra(corvimo_dc* dc, int32_t x, int32_t y, int32_t address)
//
// paints into the device context the feature that the core data's
// DataAddress names. The library belongs to the host and may be missing or
// broken: then the preview stays empty and the window works on.
namespace corvimo::report {

inline constexpr char kGraphicsLibraryName[] = "Plenwick.DLL";
inline constexpr char kGraphicsExport[] = "Vossendra";

// The file a system library name stands for in a folder: the name with
// ".DLL" replaced by ".so" (no "lib" prefix), joined to the folder and in the
// file system's form.
QString GraphicsLibraryPath(const QString& binFolder);

class ReportGraphicsLibrary {
 public:
  // Loads the library from the folder (a system path such as the host's
  // "...\Bin"). A missing file, a file that is no library, or a library
  // without the export leave it unloaded, with the reason in Error().
  explicit ReportGraphicsLibrary(const QString& binFolder);

  bool Loaded() const { return library_.Loaded(); }
  const QString& Error() const { return library_.Error(); }

  // Paints the feature at `dataAddress` with its top left corner at 0, 0;
  // does nothing when the library is not loaded or there is no device
  // context. The library's result says only whether it found data, and is
  // not needed.
  void Paint(corvimo_dc* dc, std::int32_t dataAddress) const;

 private:
  // The library stays mapped when the window goes: a library may keep state
  // or threads of its own, and other windows of the process may have it
  // loaded too.
  forms::PaintLibrary library_;
};

}  // namespace corvimo::report
