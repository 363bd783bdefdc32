#include "bus/installed_classes.h"

#include "automation/class_registry.h"
#include "automation/error.h"
#include "bus/bridge.h"
#include "bus/class_library.h"
#include "bus/trusted_path.h"
#include "sys/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace corvimo::bus {

using automation::ObjectRef;

InstalledClasses::~InstalledClasses() = default;

bool InstalledClasses::Load(const QString& registryFile, QString* error) {
  const QFileInfo info(registryFile);
  file_.clear();
  if (!info.isFile() || !info.isReadable()) {
    if (error != nullptr) *error = QStringLiteral("no class registry at %1").arg(registryFile);
    return false;
  }
  QString why;
  if (!IsTrustedFile(registryFile, &why)) {
    if (error != nullptr) *error = QStringLiteral("the class registry is not used: %1").arg(why);
    return false;
  }
  file_ = info.absoluteFilePath();
  folder_ = info.absolutePath();
  return true;
}

QString InstalledClasses::Entry(const QString& progId) const {
  if (file_.isEmpty()) return {};
  return sys::ReadProfileString(file_, QString::fromLatin1(kClassRegistrySection), progId.trimmed()).value_or(QString());
}

ObjectRef InstalledClasses::Create(const QString& progId) { return CreateFrom(progId, Entry(progId)); }

ObjectRef InstalledClasses::CreateFrom(const QString& progId, const QString& entry) {
  if (entry.isEmpty()) return {};
  if (entry.compare(QLatin1String(kServedOnBus), Qt::CaseInsensitive) == 0) {
    return bridge_ != nullptr ? bridge_->CreateRemoteFrom(host_, progId) : ObjectRef();
  }
  const bool bareName = !entry.contains(QLatin1Char('/')) && !entry.contains(QLatin1Char('\\'));
  if (!bareName && !QDir::isAbsolutePath(entry)) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class registry names %1 by the relative path %2: only a file name (beside "
                                     "the registry) or an absolute path is taken")
                          .arg(progId, entry));
  }
  const QString path = bareName ? QDir(folder_).filePath(entry) : entry;
  QString why;
  if (!IsTrustedFile(path, &why)) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class library of %1 is not loaded: %2").arg(progId, why));
  }
  std::shared_ptr<QLibrary>& library = libraries_[path];
  // Loaded with local symbols (QLibrary's default): the library carries
  // its own copy of the automation layer, which must not stand in for ours.
  if (!library) library = std::make_shared<QLibrary>(path);
  const auto entryPoint = reinterpret_cast<ClassLibraryEntry>(library->resolve(kClassLibraryEntry));
  if (entryPoint == nullptr) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class library %1 cannot be used: %2").arg(path, library->errorString()));
  }
  std::shared_ptr<automation::Dispatch> object;
  if (entryPoint(progId.trimmed().toUtf8().constData(), &object) != 1 || !object) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class library %1 has no class %2").arg(path, progId));
  }
  return object;
}

void InstalledClasses::InstallResolver() {
  automation::SetClassResolver([this](const QString& progId) -> ObjectRef {
    // One read of the registry per creation: the file is read on each lookup.
    const QString entry = Entry(progId);
    return entry.isEmpty() ? ObjectRef() : CreateFrom(progId, entry);
  });
}

}  // namespace corvimo::bus
