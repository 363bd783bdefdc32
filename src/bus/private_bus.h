#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A bus of our own: a dbus-daemon with a session-bus configuration written
// into a temporary folder. Tests, benchmarks and a host on a machine without
// a desktop session use it; bus activation finds the .service files in the
// folders given. The daemon stops with the object.
namespace corvimo::bus {

class PrivateBus {
 public:
  // Starts the daemon and waits (up to a few seconds) for its address.
  // `environment` is what the daemon, and so every program it starts by bus
  // activation, runs with; empty takes this process's environment.
  explicit PrivateBus(const QStringList& serviceDirs = {},
                      const QProcessEnvironment& environment = QProcessEnvironment());
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool IsRunning() const { return !address_.isEmpty(); }
  // The address clients connect to ("unix:path=...,guid=...").
  const QString& Address() const { return address_; }
  // Why the daemon could not be started.
  const QString& Error() const { return error_; }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<QProcess> daemon_;
  QString address_;
  QString error_;
};

}  // namespace corvimo::bus
