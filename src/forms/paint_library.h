#pragma once

#include "forms/device_context.h"

#include <QString>

#include <cstdint>
#include <memory>

class QLibrary;

// A graphics library loaded at run time that paints into a picture box's
// device context through one export of the painting shape (corvimo_paint_fn,
// forms/device_context.h). The library belongs to someone else (the host's
// report graphics library is one) and may be missing or broken: then it
// stays unloaded, says why, and painting does nothing.
namespace corvimo::forms {

// The file a system library name stands for here: the name with its ".DLL"
// (any letter case) replaced by ".so", and no "lib" prefix; "Plenwick.DLL"
// gives "Plenwick.so". A name without ".DLL" gets ".so" added.
QString SharedLibraryFileName(const QString& systemName);

class PaintLibrary {
 public:
  // Loads exactly the file at `path` (no search, no other name) and resolves
  // the export. A missing file, a file that is no library, or a library
  // without the export leave it unloaded, with the reason in Error().
  PaintLibrary(const QString& path, const char* exportName);
  // The library stays mapped (see Unload).
  ~PaintLibrary();
  PaintLibrary(const PaintLibrary&) = delete;
  PaintLibrary& operator=(const PaintLibrary&) = delete;

  bool Loaded() const { return paint_ != nullptr; }
  const QString& Error() const { return error_; }
  const QString& FilePath() const { return path_; }

  // Calls the export with the device context, the place and the library's
  // own data argument and returns its result; 0 when the library is not
  // loaded. The device context goes to the library as it is, null too.
  std::int16_t Paint(corvimo_dc* dc, std::int32_t x, std::int32_t y, std::int32_t data) const;

  // Unmaps the library once no other loader of the process holds it. A
  // library may keep state or threads of its own, so only an owner that
  // knows it doesn't unloads it; after Unload it paints nothing.
  void Unload();

 private:
  std::unique_ptr<QLibrary> library_;
  corvimo_paint_fn paint_ = nullptr;
  QString path_;
  QString error_;
};

}  // namespace corvimo::forms
