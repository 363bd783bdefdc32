/*
 * Exposes the context server and its named contexts to automation callers. Each class builds its
 * member table once. GetContext looks a name up in the list that the registration captured, and a
 * match comes back as a fresh NamedContext.
 */
#include "host/context_server.h"

#include "automation/class_registry.h"

namespace corvimo::host {

using automation::ArgAt;
using automation::Args;
using automation::MemberTable;
using automation::Variant;

const MemberTable<NamedContext>& NamedContext::Members() {
  static const MemberTable<NamedContext> table = [] {
    MemberTable<NamedContext> t;
    t.Get("Name", [](NamedContext& c, Args&) { return Variant(c.Name()); });
    return t;
  }();
  return table;
}

const MemberTable<ContextServer>& ContextServer::Members() {
  static const MemberTable<ContextServer> table = [] {
    MemberTable<ContextServer> t;
    t.Method("GetContext",
             [](ContextServer& s, Args& a) { return Variant(s.GetContext(ArgAt(a, 0).ToString())); });
    return t;
  }();
  return table;
}

automation::ObjectRef ContextServer::GetContext(const QString& name) const {
  // The scan is linear and ignores case. The new context carries the spelling from the list, so
  // asking for "online" when "Online" is known answers Name "Online".
  for (const QString& known : names_) {
    if (known.compare(name, Qt::CaseInsensitive) == 0) return std::make_shared<NamedContext>(known);
  }
  return nullptr;
}

void RegisterContextServer(const QStringList& contextNames) {
  automation::RegisterClass(QString::fromLatin1(kContextServerProgId),
                            [contextNames] { return std::make_shared<ContextServer>(contextNames); });
}

}  // namespace corvimo::host
