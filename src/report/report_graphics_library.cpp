/*
 * Builds the graphics library's path in the host's Bin folder and wraps its paint export. Loading
 * happens once, in the constructor, and each Paint call draws at origin 0, 0.
 */
#include "report/report_graphics_library.h"

#include "platform/path_utils.h"
#include "sys/paths.h"

namespace corvimo::report {

QString GraphicsLibraryPath(const QString& binFolder) {
  const QString file = forms::SharedLibraryFileName(QString::fromLatin1(kGraphicsLibraryName));
  return sys::ToNativePath(platform::JoinPath(binFolder, file));
}

ReportGraphicsLibrary::ReportGraphicsLibrary(const QString& binFolder)
    : library_(GraphicsLibraryPath(binFolder), kGraphicsExport) {}

void ReportGraphicsLibrary::Paint(corvimo_dc* dc, std::int32_t dataAddress) const {
  if (dc != nullptr) library_.Paint(dc, 0, 0, dataAddress);
}

}  // namespace corvimo::report
