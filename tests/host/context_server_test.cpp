// The context server as the screen scaling asks it: by ProgID, then by name.
#include "host/context_server.h"

#include <gtest/gtest.h>

#include "automation/class_registry.h"
#include "support/scoped_class.h"

namespace corvimo::host {
namespace {

using automation::Call;
using automation::CreateObject;
using automation::Get;
using automation::ObjectRef;
using automation::Variant;

// Creates a fresh server through its ProgID on every call and returns GetContext's object, which
// is null when the name is not configured.
ObjectRef Ask(const char* name) {
  const ObjectRef server = CreateObject(QString::fromLatin1(kContextServerProgId));
  return Call(server, QStringLiteral("GetContext"), {Variant(name)}).ToObject();
}

TEST(ContextServer, AnswersOnlyTheContextsItHas) {
  struct Case {
    QStringList configured;
    bool online;
    bool offline;
  };
  // The bare parent name answers neither lookup, so a configured name must match the whole asked
  // name, not a prefix of it.
  const Case cases[] = {
      {{}, false, false},
      {{QStringLiteral("Brevallo\\Offline")}, false, true},
      {{QStringLiteral("Brevallo\\Online"), QStringLiteral("Brevallo\\Offline")}, true, true},
      {{QStringLiteral("Brevallo")}, false, false},
  };
  const test::ScopedClass registered(QString::fromLatin1(kContextServerProgId));
  for (const Case& c : cases) {
    // Each registration replaces the previous list: the last case sees nothing, although the case
    // before it had registered both names.
    RegisterContextServer(c.configured);
    EXPECT_EQ(Ask("Brevallo\\Online") != nullptr, c.online)
        << c.configured.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(Ask("Brevallo\\Offline") != nullptr, c.offline)
        << c.configured.join(QLatin1Char(';')).toStdString();
  }
}

TEST(ContextServer, ContextCarriesItsNameAndNothingIsNothing) {
  const test::ScopedClass registered(QString::fromLatin1(kContextServerProgId));
  RegisterContextServer({QStringLiteral("Brevallo\\Offline")});
  const ObjectRef server = CreateObject(QString::fromLatin1(kContextServerProgId));
  // Lookup ignores case, while Name returns the configured spelling.
  const Variant found = Call(server, QStringLiteral("GetContext"), {Variant("brevallo\\offline")});
  ASSERT_TRUE(found.IsObject());
  EXPECT_EQ(Get(found.ToObject(), QStringLiteral("Name")).ToString(), QLatin1String("Brevallo\\Offline"));

  // No such context: an object variant holding Nothing, as "Is Nothing" tests.
  const Variant missing = Call(server, QStringLiteral("GetContext"), {Variant("Brevallo\\Online")});
  // A miss comes back as an object variant holding null, not as an empty variant.
  EXPECT_TRUE(missing.IsObject());
  EXPECT_EQ(missing.ToObject(), nullptr);
}

}  // namespace
}  // namespace corvimo::host
