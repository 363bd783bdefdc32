#pragma once

#include "automation/dispatch.h"

#include <QHash>
#include <QLibrary>
#include <QString>

#include <memory>

// The classes a host installation offers the processes of its agents, as its
// class registry names them: an INI file (Classes.ini in the installation's
// Bin folder) with one section,
//
//   [Classes]
//   DravelCoreData.DravelCoreData=CorvimoHostClasses.so
//   KestorLibrary.KestorLibrary=CorvimoHostClasses.so
//   Halvory.Application=bus
//
// A value names a class library (class_library.h) to load into this process:
// a bare file name is looked up beside the registry file, an absolute path is
// taken as it stands, any other relative path is refused. "bus" says the host
// that created this agent serves the class itself: it is created by
// CreateObject at the host's unique bus name. ProgIDs compare without regard
// to case.
//
// The registry file and every library are used only when they are trusted
// files (trusted_path.h): this user's or root's, in folders nobody else may
// write to.
namespace corvimo::bus {

class Bridge;

inline constexpr const char* kClassRegistryFile = "Classes.ini";
inline constexpr const char* kClassRegistrySection = "Classes";
inline constexpr const char* kServedOnBus = "bus";

class InstalledClasses {
 public:
  InstalledClasses() = default;
  ~InstalledClasses();
  InstalledClasses(const InstalledClasses&) = delete;
  InstalledClasses& operator=(const InstalledClasses&) = delete;

  // Reads the registry file; false, with the reason, when it cannot be read
  // (the registry is then empty).
  bool Load(const QString& registryFile, QString* error = nullptr);
  // Where classes served on the bus come from: the host, by its unique
  // name, over that bridge. None: such classes cannot be created.
  void SetHost(Bridge* bridge, const QString& host) {
    bridge_ = bridge;
    host_ = host;
  }

  // What the registry says about a ProgID: a library path, "bus", or empty.
  QString Entry(const QString& progId) const;
  // A new object of a class the registry names; an empty reference for a
  // ProgID it does not name. Raises 429, with the reason, when the library
  // cannot be loaded or does not make the class.
  automation::ObjectRef Create(const QString& progId);

  // Makes automation::CreateObject use this registry for every ProgID that
  // has no in-process factory; a ProgID it does not name cannot be created.
  // This object must outlive every later CreateObject.
  void InstallResolver();

 private:
  automation::ObjectRef CreateFrom(const QString& progId, const QString& entry);

  QString file_;
  QString folder_;
  Bridge* bridge_ = nullptr;
  QString host_;
  // Loaded libraries stay loaded: their objects' code lives in them.
  QHash<QString, std::shared_ptr<QLibrary>> libraries_;
};

}  // namespace corvimo::bus
