/*
 * Creates objects of installed classes from a registry file that maps each ProgID to a class
 * library or to a marker for classes served on the bus. Load must succeed first: it records the
 * registry's canonical path and folder, and without it Entry finds nothing. Each lookup rereads
 * the registry. CreateFrom either hands the creation to the bridge's host process or loads the
 * named library, caching its handle by device and inode, and calls the library's entry point.
 * InstallResolver routes the automation layer's class resolution through these steps.
 */
#include "bus/installed_classes.h"

#include "automation/class_registry.h"
#include "automation/error.h"
#include "bus/bridge.h"
#include "bus/class_library.h"
#include "sys/ini_file.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>

namespace corvimo::bus {

using automation::ObjectRef;

namespace {

// dlerror both reports and clears the last loader error; callers clear it before each dlopen or
// dlsym so the text belongs to that call.
QString LoaderError() {
  const char* error = ::dlerror();
  return error != nullptr ? QString::fromLocal8Bit(error) : QStringLiteral("no reason given");
}

}  // namespace

InstalledClasses::~InstalledClasses() = default;

bool InstalledClasses::Load(const QString& registryFile, QString* error) {
  const QFileInfo info(registryFile);
  // Cleared first so that a failed Load leaves Entry returning nothing instead of reading an
  // earlier registry.
  file_.clear();
  if (!info.isFile() || !info.isReadable()) {
    if (error != nullptr) *error = QStringLiteral("no class registry at %1").arg(registryFile);
    return false;
  }
  const sys::TrustedFile registry(registryFile);
  if (!registry.IsOpen()) {
    if (error != nullptr) *error = QStringLiteral("the class registry is not used: %1").arg(registry.Why());
    return false;
  }
  file_ = registry.CanonicalPath();
  folder_ = info.absolutePath();
  return true;
}

QString InstalledClasses::Entry(const QString& progId) const {
  if (file_.isEmpty()) return {};
  // Checked again on each read, and read through the descriptor that passed.
  const sys::TrustedFile registry(file_);
  const std::optional<QByteArray> bytes = registry.ReadAll();
  if (!bytes) return {};
  return sys::IniText(*bytes).Value(QString::fromLatin1(kClassRegistrySection), progId.trimmed()).value_or(QString());
}

ObjectRef InstalledClasses::Create(const QString& progId) { return CreateFrom(progId, Entry(progId)); }

ObjectRef InstalledClasses::CreateFrom(const QString& progId, const QString& entry) {
  // A missing entry yields an empty reference rather than an error, so the caller can report the
  // class as unknown.
  if (entry.isEmpty()) return {};
  // The marker is matched without regard to case; with no bridge the result is an empty reference.
  if (entry.compare(QLatin1String(kServedOnBus), Qt::CaseInsensitive) == 0) {
    return bridge_ != nullptr ? bridge_->CreateRemoteFrom(host_, progId) : ObjectRef();
  }
  // "core.so" is taken beside the registry, "/opt/lib/core.so" as given, and "lib/core.so" is
  // refused.
  const bool bareName = !entry.contains(QLatin1Char('/')) && !entry.contains(QLatin1Char('\\'));
  if (!bareName && !QDir::isAbsolutePath(entry)) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class registry names %1 by the relative path %2: only a file name (beside "
                                     "the registry) or an absolute path is taken")
                          .arg(progId, entry));
  }
  const QString path = bareName ? QDir(folder_).filePath(entry) : entry;
  sys::TrustedFile file(path);
  if (!file.IsOpen()) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class library of %1 is not loaded: %2").arg(progId, file.Why()));
  }
  if (afterCheck_) afterCheck_(path);
  // Keyed by device and inode, so one file reached through two paths is loaded once; the first
  // lookup inserts an empty Library.
  Library& library = libraries_[{file.Device(), file.Inode()}];
  if (library.handle == nullptr) {
    // Loaded through the descriptor that was checked, never by name again.
    // Loaded with local symbols: the library carries its own copy of the
    // automation layer, which must not stand in for ours.
    ::dlerror();
    void* handle = ::dlopen(file.DescriptorPath().constData(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      automation::Raise(automation::errc::CannotCreateObject, progId,
                        QStringLiteral("The class library %1 cannot be used: %2").arg(path, LoaderError()));
    }
    library.handle = handle;
    library.file = std::move(file);
  }
  ::dlerror();
  const auto entryPoint = reinterpret_cast<ClassLibraryEntry>(::dlsym(library.handle, kClassLibraryEntry));
  if (entryPoint == nullptr) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class library %1 cannot be used: %2").arg(path, LoaderError()));
  }
  std::shared_ptr<automation::Dispatch> object;
  // The object counts only when the entry point returns 1 and also writes a non-null object.
  if (entryPoint(progId.trimmed().toUtf8().constData(), &object) != 1 || !object) {
    automation::Raise(automation::errc::CannotCreateObject, progId,
                      QStringLiteral("The class library %1 has no class %2").arg(path, progId));
  }
  return object;
}

void InstalledClasses::InstallResolver() {
  // The resolver keeps a raw this pointer, so it depends on this object staying alive while the
  // resolver is installed.
  automation::SetClassResolver([this](const QString& progId) -> ObjectRef {
    // One read of the registry per creation: the file is read on each lookup.
    const QString entry = Entry(progId);
    return entry.isEmpty() ? ObjectRef() : CreateFrom(progId, entry);
  });
}

}  // namespace corvimo::bus
