#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "forms/device_context.h"

class QLibrary;

// The host's report graphics library. The system names it "Plenwick.DLL";
// on Linux the file is "Plenwick.so" (the name with its ".DLL" replaced by the
// platform's suffix, and no "lib" prefix), in the host's Bin folder. It
// exports one C function of the toolkit's painting shape (corvimo_paint_fn):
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

// The file name a system library name stands for here: "Plenwick.DLL" gives
// "Plenwick.so". A name without ".DLL" (any letter case) gets ".so" added.
QString SharedLibraryFileName(const QString& systemName);

// The loaded library; unloads when the last copy is dropped.
class ReportGraphicsLibrary {
 public:
  // Loads <folder>/Plenwick.so and resolves Vossendra. Fails (Loaded() false,
  // Error() says why) when the file is missing, is no library or lacks the
  // export.
  explicit ReportGraphicsLibrary(const QString& binFolder);
  ~ReportGraphicsLibrary();
  ReportGraphicsLibrary(const ReportGraphicsLibrary&) = delete;
  ReportGraphicsLibrary& operator=(const ReportGraphicsLibrary&) = delete;

  bool Loaded() const { return paint_ != nullptr; }
  const QString& Error() const { return error_; }
  const QString& FilePath() const { return path_; }

  // Calls Vossendra; 0 when the library is not loaded.
  std::int16_t Paint(corvimo_dc* dc, std::int32_t x, std::int32_t y, std::int32_t address) const;

 private:
  std::unique_ptr<QLibrary> library_;
  VossendraFunction paint_ = nullptr;
  QString path_;
  QString error_;
};

}  // namespace corvimo::host
