#pragma once

#include "automation/dispatch.h"

#include <QString>

#include <memory>

// A proxy for an object that another process exports on the bus. Calls go
// through the Bridge that made it; when the last reference to the proxy is
// dropped, the owner is told to release its export.
namespace corvimo::bus {

class Bridge;

class RemoteObject : public automation::Dispatch {
 public:
  struct Link;  // the bridge, or nothing once it is gone
  RemoteObject(std::shared_ptr<Link> link, QString owner, QString path);
  ~RemoteObject() override;

  automation::Variant Invoke(const QString& member, automation::CallKind kind, automation::Args& args) override;

  const QString& Owner() const { return owner_; }
  const QString& Path() const { return path_; }
  // True when this proxy belongs to that bridge.
  bool BelongsTo(const Bridge* bridge) const;
  // Counts a reference the owner handed over; each is released once.
  void NoteReceived() { ++received_; }

 private:
  std::shared_ptr<Link> link_;
  QString owner_;
  QString path_;
  quint64 received_ = 0;
};

struct RemoteObject::Link {
  Bridge* bridge = nullptr;
};

}  // namespace corvimo::bus
