#include "report/report_graphics_library.h"

#include <QFileInfo>
#include <QLibrary>

#include "platform/path_utils.h"
#include "sys/paths.h"

namespace corvimo::report {

QString GraphicsLibraryPath(const QString& binFolder) {
  QString file = QString::fromLatin1(kGraphicsLibraryName);
  if (file.endsWith(QLatin1String(".DLL"), Qt::CaseInsensitive)) file.chop(4);
  return sys::ToNativePath(platform::JoinPath(binFolder, file + QStringLiteral(".so")));
}

ReportGraphicsLibrary::ReportGraphicsLibrary(const QString& binFolder) {
  const QString path = GraphicsLibraryPath(binFolder);
  // QLibrary tries other names (a "lib" prefix, version suffixes) when the
  // file is not there; the host's library is this file or none.
  const QFileInfo info(path);
  if (!info.isFile()) {
    error_ = QStringLiteral("%1 is missing").arg(path);
    return;
  }
  library_ = std::make_unique<QLibrary>(info.absoluteFilePath());
  if (!library_->load()) {
    error_ = library_->errorString();
    return;
  }
  paint_ = reinterpret_cast<corvimo_paint_fn>(library_->resolve(kGraphicsExport));
  if (paint_ == nullptr)
    error_ = QStringLiteral("%1 has no export %2").arg(path, QLatin1String(kGraphicsExport));
}

// The library stays mapped: a library may keep state or threads of its own,
// and other windows of the process may have it loaded too.
ReportGraphicsLibrary::~ReportGraphicsLibrary() = default;

void ReportGraphicsLibrary::Paint(corvimo_dc* dc, std::int32_t dataAddress) const {
  if (paint_ != nullptr && dc != nullptr) paint_(dc, 0, 0, dataAddress);
}

}  // namespace corvimo::report
