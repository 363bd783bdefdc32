#include "host/report_graphics.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace corvimo::host {

QString SharedLibraryFileName(const QString& systemName) {
  QString base = systemName;
  if (base.endsWith(QLatin1String(".DLL"), Qt::CaseInsensitive)) base.chop(4);
  return base + QStringLiteral(".so");
}

ReportGraphicsLibrary::ReportGraphicsLibrary(const QString& binFolder)
    : path_(
          QDir(binFolder).filePath(SharedLibraryFileName(QString::fromLatin1(kReportGraphicsLibraryName)))) {
  // QLibrary would try other names (lib prefix, version suffixes) for a file
  // that is not there; the host loads exactly this file or nothing.
  if (!QFileInfo::exists(path_)) {
    error_ = QStringLiteral("%1 is missing.").arg(path_);
    return;
  }
  library_ = std::make_unique<QLibrary>(QFileInfo(path_).absoluteFilePath());
  if (!library_->load()) {
    error_ = library_->errorString();
    return;
  }
  paint_ = reinterpret_cast<VossendraFunction>(library_->resolve(kReportGraphicsExport));
  if (paint_ == nullptr)
    error_ = QStringLiteral("%1 has no export %2.").arg(path_, QLatin1String(kReportGraphicsExport));
}

ReportGraphicsLibrary::~ReportGraphicsLibrary() {
  if (library_ && library_->isLoaded()) library_->unload();
}

std::int16_t ReportGraphicsLibrary::Paint(corvimo_dc* dc, std::int32_t x, std::int32_t y,
                                          std::int32_t address) const {
  return paint_ != nullptr ? paint_(dc, x, y, address) : 0;
}

}  // namespace corvimo::host
