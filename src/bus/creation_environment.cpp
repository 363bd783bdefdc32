/*
 * Checks and assembles the environment variables a host hands a process started for it.
 * DisplayEnvironment collects this process's display and locale variables from DisplayVariables
 * for a host to send. RefusedValue sorts a variable name into a kind with KindOf and tests the
 * value against that kind's pattern, after refusing a NUL or line break in any variable.
 * StartedEnvironment then builds the child's environment from the launcher's InheritedVariables
 * plus the caller's checked variables.
 */
#include "bus/creation_environment.h"

#include <QRegularExpression>

namespace corvimo::bus {
namespace {

// The Qt platforms an agent's windows may use: each draws on the user's own
// display or nowhere. Others (vnc, eglfs, linuxfb) open a server or a device.
const QStringList& Platforms() {
  // Built once on first use; a platform must equal one of these exactly, with case counting.
  static const QStringList platforms = {QStringLiteral("xcb"), QStringLiteral("wayland"),
                                        QStringLiteral("wayland-egl"), QStringLiteral("offscreen"),
                                        QStringLiteral("minimal")};
  return platforms;
}

// The pattern is compiled on every call. All callers anchor it with ^ and $, so the whole value
// must match; line breaks are refused before any pattern runs, which matters because $ also
// matches just before a final newline.
bool Matches(const QString& value, const char* pattern) {
  const QRegularExpression expression(QString::fromLatin1(pattern));
  return expression.match(value).hasMatch();
}

// [protocol/][host]:display[.screen], the host a name, an IPv4 address or a
// bracketed IPv6 address.
bool IsXDisplay(const QString& value) {
  // The host is optional: ":0", "localhost:10.0" and "tcp/[::1]:1" pass, while "host:123456" (six
  // display digits) and "host:0.1234" (four screen digits) are refused.
  return Matches(value,
                 R"(^(?:(?:tcp|unix|inet|inet6)/)?(?:[A-Za-z0-9][A-Za-z0-9._-]*|\[[0-9A-Fa-f:.]+\])?:[0-9]{1,5}(?:\.[0-9]{1,3})?$)");
}

// language[_territory][.codeset][@modifier], "C" and "POSIX" among them.
bool IsLocaleName(const QString& value) {
  // "en_US.UTF-8@euro", "C" and "POSIX" pass; anything with a "/" or longer than 64 characters is
  // refused.
  return value.size() <= 64 &&
         Matches(value, R"(^[A-Za-z]{1,8}(?:_[A-Za-z0-9]{1,8})?(?:\.[A-Za-z0-9_-]{1,32})?(?:@[A-Za-z0-9_-]{1,32})?$)");
}

bool IsAbsolutePath(const QString& value) { return value.startsWith(QLatin1Char('/')); }

enum class Kind { Platform, XDisplay, WaylandDisplay, Path, Locale, LocaleList, Milliseconds, Other };

// Exact names are tested before the prefix and suffix rules, and LC_ before _MS, so "LC_FOO_MS" is
// a Locale, not Milliseconds.
Kind KindOf(const QString& name) {
  if (name == QLatin1String("QT_QPA_PLATFORM")) return Kind::Platform;
  if (name == QLatin1String("DISPLAY")) return Kind::XDisplay;
  if (name == QLatin1String("WAYLAND_DISPLAY")) return Kind::WaylandDisplay;
  if (name == QLatin1String("XAUTHORITY") || name == QLatin1String("XDG_RUNTIME_DIR") ||
      name == QLatin1String(kRegistryVariable)) {
    return Kind::Path;
  }
  if (name == QLatin1String("LANGUAGE")) return Kind::LocaleList;
  if (name == QLatin1String("LANG") || name.startsWith(QLatin1String("LC_"))) return Kind::Locale;
  if (name.endsWith(QLatin1String("_MS"))) return Kind::Milliseconds;
  return Kind::Other;
}

}  // namespace

const QStringList& DisplayVariables() {
  static const QStringList variables = {
      QStringLiteral("DISPLAY"),         QStringLiteral("XAUTHORITY"),
      QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("XDG_RUNTIME_DIR"),
      QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("LANG"),
      QStringLiteral("LANGUAGE"),        QStringLiteral("LC_ALL"),
      QStringLiteral("LC_CTYPE"),        QStringLiteral("LC_NUMERIC"),
      QStringLiteral("LC_TIME"),         QStringLiteral("LC_COLLATE"),
      QStringLiteral("LC_MONETARY"),     QStringLiteral("LC_MESSAGES"),
      QStringLiteral("LC_PAPER"),        QStringLiteral("LC_NAME"),
      QStringLiteral("LC_ADDRESS"),      QStringLiteral("LC_TELEPHONE"),
      QStringLiteral("LC_MEASUREMENT"),  QStringLiteral("LC_IDENTIFICATION"),
  };
  return variables;
}

// A variable that is set but empty is left out, so the host sends no value for it rather than an
// empty one.
CreationEnvironment DisplayEnvironment() {
  const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
  CreationEnvironment environment;
  for (const QString& name : DisplayVariables()) {
    if (!own.value(name).isEmpty()) environment.insert(name, own.value(name));
  }
  return environment;
}

QString RefusedValue(const QString& name, const QString& value) {
  if (value.contains(QChar(0))) return QStringLiteral("The value of %1 holds a NUL character").arg(name);
  if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
    return QStringLiteral("The value of %1 holds a line break").arg(name);
  }
  switch (KindOf(name)) {
    case Kind::Platform: {
      // Empty parts are kept, so "xcb;" yields an empty platform and is refused; "xcb;offscreen"
      // passes, and "vnc:size=800x600" is refused because the options are part of the name.
      const QStringList names = value.split(QLatin1Char(';'));
      for (const QString& platform : names) {
        if (!Platforms().contains(platform)) {
          return QStringLiteral("%1 takes a platform name (%2; several separated by \";\", no options), not \"%3\"")
              .arg(name, Platforms().join(QStringLiteral(", ")), value);
        }
      }
      return {};
    }
    case Kind::XDisplay:
      return IsXDisplay(value) ? QString()
                               : QStringLiteral("%1 takes an X display name ([host]:display[.screen]), not \"%2\"")
                                     .arg(name, value);
    case Kind::WaylandDisplay:
      // Either an absolute path or a bare socket name of 1 to 107 characters such as "wayland-0";
      // a relative path with "/" is refused.
      return IsAbsolutePath(value) || Matches(value, R"(^[A-Za-z0-9._-]{1,107}$)")
                 ? QString()
                 : QStringLiteral("%1 takes a Wayland socket name or absolute path, not \"%2\"").arg(name, value);
    case Kind::Path:
      return IsAbsolutePath(value) ? QString()
                                   : QStringLiteral("%1 takes an absolute path, not \"%2\"").arg(name, value);
    case Kind::Locale:
      return IsLocaleName(value) ? QString()
                                 : QStringLiteral("%1 takes a locale name (language[_territory][.codeset][@modifier]), "
                                                  "not \"%2\"")
                                       .arg(name, value);
    case Kind::LocaleList:
      // Empty parts are skipped, so "en_US::de" passes, and an empty value checks no locale at all
      // and is accepted.
      for (const QString& locale : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!IsLocaleName(locale)) {
          return QStringLiteral("%1 takes locale names separated by \":\", not \"%2\"").arg(name, value);
        }
      }
      return {};
    case Kind::Milliseconds:
      // At most nine digits, so the largest accepted value is 999999999 and a sign or fraction is
      // refused.
      return Matches(value, R"(^[0-9]{1,9}$)") ? QString()
                                                : QStringLiteral("%1 takes a number of milliseconds, not \"%2\"").arg(name, value);
    case Kind::Other:
      break;
  }
  return {};
}

const QStringList& InheritedVariables() {
  static const QStringList variables = {
      QStringLiteral("PATH"),
      QStringLiteral("HOME"),
      QStringLiteral("USER"),
      QStringLiteral("LOGNAME"),
      QStringLiteral("SHELL"),
      QStringLiteral("TMPDIR"),
      QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
      QStringLiteral("DBUS_STARTER_ADDRESS"),
      QStringLiteral("DBUS_STARTER_BUS_TYPE"),
      QStringLiteral("XDG_CONFIG_HOME"),
      QStringLiteral("XDG_DATA_HOME"),
      QStringLiteral("XDG_CACHE_HOME"),
      QStringLiteral("XDG_STATE_HOME"),
      QStringLiteral("XDG_CONFIG_DIRS"),
      QStringLiteral("XDG_DATA_DIRS"),
  };
  return variables;
}

// Starts from an empty environment rather than a copy of the launcher's. The caller's variables
// are inserted last, so one with the same name as an inherited variable replaces it.
QProcessEnvironment StartedEnvironment(const QProcessEnvironment& launcher, const CreationEnvironment& given) {
  QProcessEnvironment environment;
  // contains() is tested rather than emptiness, so an inherited variable that is set but empty is
  // still copied.
  for (const QString& name : InheritedVariables()) {
    if (launcher.contains(name)) environment.insert(name, launcher.value(name));
  }
  for (auto it = given.constBegin(); it != given.constEnd(); ++it) environment.insert(it.key(), it.value());
  return environment;
}

}  // namespace corvimo::bus
