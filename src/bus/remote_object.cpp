#include "bus/remote_object.h"

#include "automation/error.h"
#include "bus/bridge.h"
#include "bus/bus_errors.h"

namespace corvimo::bus {

RemoteObject::RemoteObject(std::shared_ptr<Link> link, QString owner, QString path)
    : link_(std::move(link)), owner_(std::move(owner)), path_(std::move(path)) {}

RemoteObject::~RemoteObject() {
  if (link_->bridge != nullptr) link_->bridge->ForgetProxy(owner_, path_, received_);
}

bool RemoteObject::BelongsTo(const Bridge* bridge) const { return link_->bridge == bridge; }

automation::Variant RemoteObject::Invoke(const QString& member, automation::CallKind kind, automation::Args& args) {
  // The call may run nested calls that drop the caller's last reference to
  // this proxy; it stays alive until the answer is in.
  const std::shared_ptr<Dispatch> self = shared_from_this();
  if (link_->bridge == nullptr) {
    automation::Raise(errc::ServerUnavailable, member, QStringLiteral("The bus connection of this object is closed"));
  }
  return link_->bridge->CallRemote(owner_, path_, member, kind, args);
}

}  // namespace corvimo::bus
