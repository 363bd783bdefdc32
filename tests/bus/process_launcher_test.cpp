// The launcher's inputs, tried as a hostile client would: values that carry
// more than a display or a path, Starts nobody waits for, and more Starts
// than anybody needs. The launcher runs in this process and starts a small
// shell program in place of an agent: it says it is ready (its "unique name"
// carries its process id) and waits for its standard input to close. The
// shell stays (no exec), so its environment can be read while it waits.
#include "bus/process_launcher.h"

#include "bus/bus_names.h"
#include "bus/creation_environment.h"
#include "bus_fixture.h"

#include <QDBusMetaType>
#include <QMetaType>
#include <QStringList>
#include <QFile>

#include <gtest/gtest.h>
#include <signal.h>

using corvimo::bus::CreationEnvironment;
using corvimo::bus::ProcessLauncher;
using corvimo::bus::testing::BusFixture;

namespace {

constexpr const char* kProgId = "LauncherTest.Agent";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kAutomationError = "org.corvimo.Automation.Error";

class ProcessLauncherTest : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    qDBusRegisterMetaType<CreationEnvironment>();
    ProcessLauncher::Options options;
    options.progId = QString::fromLatin1(kProgId);
    options.program = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"), QStringLiteral("echo \"ready :1.$$\"; cat >/dev/null"),
                         QStringLiteral("agent")};
    launcher_ = std::make_unique<ProcessLauncher>(Connect(QStringLiteral("launcher")), options);
    QString error;
    ASSERT_TRUE(launcher_->Serve(&error)) << error.toStdString();
  }

  void TearDown() override {
    launcher_.reset();  // its processes are ended with it
    BusFixture::TearDown();
  }

  static QDBusMessage StartCall(const CreationEnvironment& environment) {
    QDBusMessage start = QDBusMessage::createMethodCall(
        corvimo::bus::BusNameForProgId(QString::fromLatin1(kProgId)), QStringLiteral("/org/corvimo/Launcher"),
        QStringLiteral("org.corvimo.Launcher"), QStringLiteral("Start"));
    start << QString::fromLatin1(kProgId) << QVariant::fromValue(environment);
    return start;
  }

  QDBusMessage Start(const QDBusConnection& client, const CreationEnvironment& environment = {}) {
    return RawCall(client, StartCall(environment));
  }

  // The environment of the process a Start answered (its "unique name" is
  // ":1.<pid>").
  static QList<QByteArray> EnvironmentOf(const QDBusMessage& answer) {
    const qint64 pid = answer.arguments().value(0).toString().mid(3).toLongLong();
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (pid <= 0 || !environ.open(QIODevice::ReadOnly)) return {};
    return environ.readAll().split('\0');
  }

  std::unique_ptr<ProcessLauncher> launcher_;
};

TEST_F(ProcessLauncherTest, AValueIsPassedOnOnlyWhenItCarriesWhatItsVariableIsFor) {
  enum Outcome { kPassed, kRefused, kDropped };
  struct Case {
    const char* name;
    const char* value;
    Outcome outcome;
  };
  const Case cases[] = {
      {"QT_QPA_PLATFORM", "offscreen", kPassed},
      {"QT_QPA_PLATFORM", "wayland;xcb", kPassed},
      {"QT_QPA_PLATFORM", "wayland-egl", kPassed},
      {"QT_QPA_PLATFORM", "minimal", kPassed},
      {"QT_QPA_PLATFORM", "vnc:port=5977", kRefused},  // a VNC server on every interface
      {"QT_QPA_PLATFORM", "vnc", kRefused},
      {"QT_QPA_PLATFORM", "xcb:foo=bar", kRefused},
      {"QT_QPA_PLATFORM", "offscreen;vnc", kRefused},
      {"QT_QPA_PLATFORM", "eglfs", kRefused},
      {"QT_QPA_PLATFORM", "", kDropped},
      {"DISPLAY", ":0", kPassed},
      {"DISPLAY", ":1.0", kPassed},
      {"DISPLAY", "localhost:10.0", kPassed},  // forwarded X is a TCP display
      {"DISPLAY", "tcp/192.168.1.4:0", kPassed},
      {"DISPLAY", "[::1]:0", kPassed},
      {"DISPLAY", "/tmp/.X11-unix/X0", kRefused},
      {"DISPLAY", ":0 -sync", kRefused},
      {"WAYLAND_DISPLAY", "wayland-0", kPassed},
      {"WAYLAND_DISPLAY", "/run/user/1000/wayland-0", kPassed},
      {"WAYLAND_DISPLAY", "../elsewhere/wayland-0", kRefused},
      {"XAUTHORITY", "/home/someone/.Xauthority", kPassed},
      {"XAUTHORITY", ".Xauthority", kRefused},
      {"XDG_RUNTIME_DIR", "run/user/1000", kRefused},
      {"CORVIMO_REGISTRY", "/opt/host/registry.reg", kPassed},
      {"CORVIMO_REGISTRY", "registry.reg", kRefused},
      {"CORVIMO_REGISTRY", "/opt/host/registry.reg\nLD_PRELOAD=/tmp/x.so", kRefused},
      {"LANG", "de_DE.UTF-8", kPassed},
      {"LANG", "C", kPassed},
      {"LC_ALL", "C.UTF-8", kPassed},
      {"LC_MESSAGES", "sr_RS@latin", kPassed},
      {"LC_ALL", "/tmp/locale", kRefused},  // the C library loads locale data from a path
      {"LC_NUMERIC", "../../tmp/locale", kRefused},
      {"LANGUAGE", "de_DE:en", kPassed},
      {"LANGUAGE", "de:/tmp/locale", kRefused},
      {"LD_PRELOAD", "/tmp/x.so", kRefused},
      {"QT_PLUGIN_PATH", "/tmp", kRefused},
  };
  int row = 0;
  for (const Case& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    const QString value = QString::fromUtf8(c.value);
    SCOPED_TRACE(QStringLiteral("%1=%2").arg(name, value).toStdString());
    // A client per case: the processes started stay within each one's bound.
    const QDBusConnection client = Connect(QStringLiteral("client%1").arg(++row));
    const QDBusMessage answer = Start(client, {{name, value}});
    if (c.outcome == kRefused) {
      EXPECT_EQ(answer.errorName(), QLatin1String(kInvalidArgs)) << answer.errorMessage().toStdString();
      EXPECT_TRUE(answer.errorMessage().contains(name)) << answer.errorMessage().toStdString();
      continue;
    }
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    const QList<QByteArray> environment = EnvironmentOf(answer);
    ASSERT_FALSE(environment.isEmpty());
    const QByteArray prefix = name.toUtf8() + '=';
    const auto entry = std::find_if(environment.begin(), environment.end(),
                                    [&](const QByteArray& e) { return e.startsWith(prefix); });
    if (c.outcome == kDropped) {
      EXPECT_EQ(entry, environment.end()) << "an empty value is not handed over";
    } else {
      ASSERT_NE(entry, environment.end());
      EXPECT_EQ(*entry, prefix + value.toUtf8());
    }
  }
}

TEST_F(ProcessLauncherTest, AStartNobodyWaitsForStartsNothing) {
  const QDBusConnection client = Connect(QStringLiteral("client"));
  // Sent without asking for a reply (NO_REPLY_EXPECTED); the Start after it
  // on the same connection is handled after it.
  ASSERT_TRUE(client.send(StartCall({})));
  const QDBusMessage answer = Start(client);
  ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
  EXPECT_EQ(launcher_->Running(), 1);
}

TEST_F(ProcessLauncherTest, StartsAreBoundedPerCallerAndInAll) {
  // Four processes that have made nothing yet are a caller's most...
  const QDBusConnection first = Connect(QStringLiteral("first"));
  for (int i = 0; i < 4; ++i) {
    const QDBusMessage answer = Start(first);
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << i << ": " << answer.errorMessage().toStdString();
  }
  QDBusMessage refused = Start(first);
  EXPECT_EQ(refused.errorName(), QLatin1String(kAutomationError));
  QString why = refused.arguments().value(0).toString();
  EXPECT_TRUE(why.contains(QLatin1String("4 of its processes already that have made no object"))) << why.toStdString();
  EXPECT_EQ(refused.arguments().value(1).toInt(), 429);
  EXPECT_EQ(launcher_->Running(), 4);

  // ...while others still get theirs, up to 32 processes in all.
  for (int caller = 1; caller < 8; ++caller) {
    const QDBusConnection other = Connect(QStringLiteral("caller%1").arg(caller));
    for (int i = 0; i < 4; ++i) {
      const QDBusMessage answer = Start(other);
      ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage)
          << caller << "/" << i << ": " << answer.errorMessage().toStdString();
    }
  }
  EXPECT_EQ(launcher_->Running(), 32);
  refused = Start(Connect(QStringLiteral("late")));
  EXPECT_EQ(refused.errorName(), QLatin1String(kAutomationError));
  why = refused.arguments().value(0).toString();
  EXPECT_TRUE(why.contains(QLatin1String("32 of its processes run already"))) << why.toStdString();
  EXPECT_EQ(launcher_->Running(), 32);
}

}  // namespace

// What a launcher leaves behind when it ends while a process it started still
// runs.
namespace corvimo::bus::testing {
namespace {

QStringList g_messages;
void Record(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages << message; }

class ProcessLauncherEndTest : public BusFixture {};

TEST_F(ProcessLauncherEndTest, ALauncherThatEndsEndsAndWaitsForTheProcessesItStarted) {
  // A process that says it is ready and then stays: one that does not notice
  // its bus is gone.
  ProcessLauncher::Options options;
  options.progId = QStringLiteral("Corvimo.LauncherTest");
  options.program = QStringLiteral("/bin/sh");
  options.arguments = {QStringLiteral("-c"), QStringLiteral("echo ready :1.1; exec sleep 600"),
                       QStringLiteral("sh")};
  auto launcher = std::make_unique<ProcessLauncher>(Connect(QStringLiteral("launcher")), options);
  QString error;
  ASSERT_TRUE(launcher->Serve(&error)) << error.toStdString();

  QDBusMessage start =
      QDBusMessage::createMethodCall(BusNameForProgId(options.progId), QString::fromLatin1(kLauncherPath),
                                     QString::fromLatin1(kLauncherInterface), QStringLiteral("Start"));
  start << options.progId << QVariant::fromValue(CreationEnvironment{});
  const QDBusMessage reply = RawCall(Connect(QStringLiteral("client")), start);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  ASSERT_EQ(launcher->Running(), 1);
  const auto started = launcher->findChildren<QProcess*>();
  ASSERT_EQ(started.size(), 1);
  const qint64 pid = started.first()->processId();
  ASSERT_GT(pid, 0);

  const QtMessageHandler previous = qInstallMessageHandler(Record);
  g_messages.clear();
  launcher.reset();
  qInstallMessageHandler(previous);
  EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "the process outlived its launcher";
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace corvimo::bus::testing
