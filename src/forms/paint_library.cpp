#include "forms/paint_library.h"

#include <QFileInfo>
#include <QLibrary>

namespace corvimo::forms {

QString SharedLibraryFileName(const QString& systemName) {
  QString base = systemName;
  if (base.endsWith(QLatin1String(".DLL"), Qt::CaseInsensitive)) base.chop(4);
  return base + QStringLiteral(".so");
}

PaintLibrary::PaintLibrary(const QString& path, const char* exportName) : path_(path) {
  // QLibrary tries other names (a "lib" prefix, version suffixes) when the
  // file is not there; the library is this file or none.
  const QFileInfo info(path_);
  if (!info.isFile()) {
    error_ = QStringLiteral("%1 is missing").arg(path_);
    return;
  }
  library_ = std::make_unique<QLibrary>(info.absoluteFilePath());
  if (!library_->load()) {
    error_ = library_->errorString();
    return;
  }
  paint_ = reinterpret_cast<corvimo_paint_fn>(library_->resolve(exportName));
  if (paint_ == nullptr) error_ = QStringLiteral("%1 has no export %2").arg(path_, QLatin1String(exportName));
}

PaintLibrary::~PaintLibrary() = default;

std::int16_t PaintLibrary::Paint(corvimo_dc* dc, std::int32_t x, std::int32_t y, std::int32_t data) const {
  return paint_ != nullptr ? paint_(dc, x, y, data) : 0;
}

void PaintLibrary::Unload() {
  paint_ = nullptr;
  if (library_ && library_->isLoaded()) library_->unload();
}

}  // namespace corvimo::forms
