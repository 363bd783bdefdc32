#pragma once

#include "automation/dispatch.h"
#include "sys/trusted_file.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>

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
// files (sys/trusted_file.h): this user's or root's, in folders nobody else
// may write to, each folder of the path as written checked as well as the
// folders the links on it lead to. What is used is the file that was
// checked: the registry is read, and a library loaded, through the
// descriptor the check opened (a library's $ORIGIN is therefore no folder of
// it: it finds the libraries it needs by absolute paths or the system's).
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

  // Runs after a class library has passed its check and before it is
  // loaded, with the path the registry gives: a test changes the file there
  // to see that what is loaded is what was checked.
  void SetAfterCheck(std::function<void(const QString& path)> afterCheck) { afterCheck_ = std::move(afterCheck); }

 private:
  automation::ObjectRef CreateFrom(const QString& progId, const QString& entry);

  QString file_;
  QString folder_;
  Bridge* bridge_ = nullptr;
  QString host_;
  std::function<void(const QString& path)> afterCheck_;
  // Loaded libraries stay loaded: their objects' code lives in them. Each
  // keeps its descriptor open as well, so the name it was loaded by
  // (/proc/self/fd/N) names no other file while the loader knows it by that
  // name. Keyed by the file (device, inode) that passed the check.
  struct Library {
    void* handle = nullptr;
    std::optional<sys::TrustedFile> file;
  };
  std::map<std::pair<dev_t, ino_t>, Library> libraries_;
};

}  // namespace corvimo::bus
