#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "automation/dispatch.h"

// The host's context server, "Halvory.Application". A host installation has
// named contexts (an edition's online and offline context, for instance);
// GetContext answers the context of that name, or Nothing when the
// installation has none of that name. The simulated host's contexts carry
// their name and nothing more: callers only ask whether one exists.
namespace corvimo::host {

inline constexpr const char* kContextServerProgId = "Halvory.Application";

// One named context handed out by the server.
class NamedContext : public automation::DispatchObject<NamedContext> {
 public:
  static const automation::MemberTable<NamedContext>& Members();
  explicit NamedContext(QString name) : name_(std::move(name)) {}
  const QString& Name() const { return name_; }

 private:
  QString name_;
};

class ContextServer : public automation::DispatchObject<ContextServer> {
 public:
  static const automation::MemberTable<ContextServer>& Members();
  explicit ContextServer(QStringList contextNames) : names_(std::move(contextNames)) {}

  // The context of that name (compared without regard to case), or an empty
  // reference.
  automation::ObjectRef GetContext(const QString& name) const;
  const QStringList& ContextNames() const { return names_; }

 private:
  QStringList names_;
};

// Registers "Halvory.Application": each creation makes a server that knows
// these context names. An empty list makes a server that has none, as a host
// of the full edition. Registering again replaces the list.
void RegisterContextServer(const QStringList& contextNames = {});

}  // namespace corvimo::host
