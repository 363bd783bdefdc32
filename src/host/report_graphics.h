#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class QLibrary;

// The host's report graphics library. The system names it "Plenwick.DLL";
// on Linux the file is "Plenwick.so" (the name with its ".DLL" replaced by the
// platform's suffix, and no "lib" prefix), in the host's Bin folder. It
// exports one C function:
//
//   int16_t Vossendra(intptr_t dc, int32_t x, int32_t y, intptr_t address)
//
// which paints the graph of the current feature into the device context `dc`
// (a forms device-context handle) with the graph's top-left corner at pixel
// (x, y); the report window passes 0, 0. `address` is the address of the core
// data's block (CoreDataBlock, host/core_data_store.h) in the caller's
// process: the core data's DataAddress. It answers 1 when it drew a bolt
// circle, 0 when the address held none (it then draws a crossed frame, so an
// empty preview is visibly empty). Handles and addresses are pointer-sized.
namespace corvimo::host {

inline constexpr char kReportGraphicsLibraryName[] = "Plenwick.DLL";
inline constexpr char kReportGraphicsExport[] = "Vossendra";

using VossendraFunction = std::int16_t (*)(std::intptr_t dc, std::int32_t x, std::int32_t y,
                                           std::intptr_t address);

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
  std::int16_t Paint(std::intptr_t dc, std::int32_t x, std::int32_t y, std::intptr_t address) const;

 private:
  std::unique_ptr<QLibrary> library_;
  VossendraFunction paint_ = nullptr;
  QString path_;
  QString error_;
};

}  // namespace corvimo::host
