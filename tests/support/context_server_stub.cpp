#include "support/context_server_stub.h"

#include "automation/class_registry.h"
#include "automation/dispatch.h"

#include <memory>

namespace corvimo::test {
namespace {

using automation::Args;
using automation::CallKind;
using automation::Variant;

class Context : public automation::Dispatch {
 public:
  // Every member access raises NoSuchMember; only the object's presence matters.
  Variant Invoke(const QString& member, CallKind, Args&) override {
    automation::Raise(automation::errc::NoSuchMember, QStringLiteral("Context"), member);
  }
};

class Server : public automation::Dispatch {
 public:
  explicit Server(QStringList contexts) : contexts_(std::move(contexts)) {}
  Variant Invoke(const QString& member, CallKind kind, Args& args) override {
    // The name matches in any case, but a property access named GetContext is refused like any
    // other member.
    if (member.compare(QLatin1String("GetContext"), Qt::CaseInsensitive) != 0 || kind != CallKind::Method) {
      automation::Raise(automation::errc::NoSuchMember, QStringLiteral("Halvory.Application"), member);
    }
    // The first argument is compared as text, ignoring case.
    if (contexts_.contains(automation::ArgAt(args, 0).ToString(), Qt::CaseInsensitive)) {
      return Variant(automation::ObjectRef(std::make_shared<Context>()));
    }
    // An empty reference is the Nothing a caller gets for an unknown context.
    return Variant(automation::ObjectRef());
  }

 private:
  QStringList contexts_;
};

}  // namespace

ContextServerStub::ContextServerStub(QStringList contexts)
    : server_(QStringLiteral("Halvory.Application"),
              [contexts] { return std::make_shared<Server>(contexts); }) {}

}  // namespace corvimo::test
