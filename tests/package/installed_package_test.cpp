// The Debian packages as installed: the agent created by its ProgID through
// the package's own activation file, the simulated host run from the
// package, and what the package must hold for both (files, modes, stripped
// programs with their symbols in corvimo-dbgsym, manual pages).
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "automation/dispatch.h"
#include "bus/bridge.h"
#include "bus/private_bus.h"
#include "bus/remote_object.h"
#include "host/agent_job.h"
#include "host/agents_on_bus.h"
#include "host/core_data_store.h"
#include "host/simulated_host.h"
#include "support/host_installation.h"
#include "support/printers.h"
#include "support/spin_until.h"
#include "unpacked_package.h"

using namespace corvimo;
using automation::Get;
using automation::Variant;
using package_test::ContentsOf;
using package_test::PackagedFile;
using package_test::ProgramRun;
using package_test::RunProgram;
using package_test::UnpackedPackage;

namespace {

constexpr char kAgentBusName[] = "org.corvimo.progid.corvimo.measure";
// Where the package installs the programs and their files.
const QString kProgramFolder = QStringLiteral("/usr/" CORVIMO_INSTALL_PROGRAM_DIR);

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProcessRuns(qint64 pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  // A process the bus has not reaped yet (a zombie) has ended.
  const QByteArray stat = Contents(QStringLiteral("/proc/%1/stat").arg(pid));
  const auto end = stat.lastIndexOf(')');
  return end >= 0 && stat.mid(end + 2, 1) != "Z";
}

// An environment with no display and nothing that points a program at the
// build tree's files or at the developer's settings.
QProcessEnvironment CleanEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "CORVIMO_REGISTRY", "CORVIMO_PROGRAM_DIR"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}

class InstalledPackageTest : public ::testing::Test {
 protected:
  // The packages of this build tree, or those in the folder
  // CORVIMO_PACKAGE_DIR names.
  static void SetUpTestSuite() {
    package_ =
        new UnpackedPackage(qEnvironmentVariable("CORVIMO_PACKAGE_DIR", QStringLiteral(CORVIMO_PACKAGE_DIR)));
  }
  static void TearDownTestSuite() {
    delete package_;
    package_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(package_->Ok()) << package_->Error().toStdString(); }

  static const UnpackedPackage& Package() { return *package_; }

 private:
  static inline UnpackedPackage* package_ = nullptr;
};

// A host creates "Corvimo.Measure" on a bus of the test's own that reads
// `serviceFolder`; the bus must start `agentProgram` from there. The host's
// installation is laid out from `programFolder` (its string tables and
// libraries), and the agent's core data comes from the class library there.
void ExpectTheBusStartsTheAgent(const QString& serviceFolder, const QString& programFolder,
                                const QString& agentProgram) {
  host::InstallationOptions options;
  options.programFolder = programFolder;
  corvimo::test::HostInstallation install(options);
  ASSERT_TRUE(install.Ok()) << install.Error().toStdString();
  QProcessEnvironment environment = CleanEnvironment();
  bus::PrivateBus bus({serviceFolder}, environment);
  ASSERT_TRUE(bus.IsRunning()) << bus.Error().toStdString();
  // The host's connection goes with the bus, however the test ends.
  struct Disconnect {
    ~Disconnect() { QDBusConnection::disconnectFromBus(QStringLiteral("host")); }
  } disconnect;

  {
    host::SimulatedHost host(&install.Get());
    host::AgentsOnBus agents(QDBusConnection::connectToBus(bus.Address(), QStringLiteral("host")));
    agents.Bridge().SetActivationFolders({serviceFolder});
    QString error;
    // An agent that does not end on its own stays, and the test sees it.
    ASSERT_TRUE(agents.Start(install->registryFile, &error,
                             {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                              {QStringLiteral("CORVIMO_EXIT_WATCHDOG_MS"), QStringLiteral("0")}}))
        << error.toStdString();
    host::AgentJob job(host.Context());
    agents.Watch(job);
    ASSERT_TRUE(job.Start(QStringLiteral("CIRCLE"), &error)) << error.toStdString();

    // The agent is that program, in a process of its own.
    const auto* proxy = dynamic_cast<const bus::RemoteObject*>(job.Agent().get());
    ASSERT_NE(proxy, nullptr) << "the agent was made in this process";
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    ask << proxy->Owner();
    const qint64 agent = agents.Bridge().CallAndWait(ask).arguments().value(0).toLongLong();
    ASSERT_TRUE(ProcessRuns(agent));
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(agent)).canonicalFilePath(),
              QFileInfo(agentProgram).canonicalFilePath());

    EXPECT_EQ(Get(job.Agent(), "Name"), Variant("Corvimo"));
    EXPECT_EQ(Get(job.Agent(), "Title"), Variant(std::int32_t{119002}));
    // The core data in the agent's process reads the host's store.
    host.Store()->Modify([](host::CoreDataBlock& block) { block.s6a[1] = 3; });
    EXPECT_EQ(Get(job.Agent(), "Resolution"), Variant(std::int16_t{3}));

    job.Terminate();
    EXPECT_TRUE(test::SpinUntil([&] { return !ProcessRuns(agent); }, 10000))
        << "the agent program is still running";
  }
}

QStringList Lines(const QString& path) { return QString::fromUtf8(Contents(path)).split(QLatin1Char('\n')); }

QString ServiceFileIn(const QString& folder) {
  return folder + QStringLiteral("/share/dbus-1/services/%1.service").arg(QLatin1String(kAgentBusName));
}

TEST_F(InstalledPackageTest, TheBusStartsTheInstalledAgentFromThePackagesActivationFile) {
  // The activation file names the installed program, quoted.
  const QString serviceFile = ServiceFileIn(Package().Path(QStringLiteral("/usr")));
  const QString installedExec = QStringLiteral("Exec=\"%1/corvimo-measure\"").arg(kProgramFolder);
  const QStringList service = Lines(serviceFile);
  ASSERT_TRUE(service.contains(installedExec)) << service.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(service.contains(QStringLiteral("Name=%1").arg(QLatin1String(kAgentBusName))));

  // The package is unpacked, not installed: its activation file is pointed
  // at the unpacked program, as if the package had been installed into the
  // root's folder (whose path holds a space, which the quotes carry).
  const QString agentProgram = Package().Path(kProgramFolder + QStringLiteral("/corvimo-measure"));
  ASSERT_TRUE(QFileInfo(agentProgram).isExecutable());
  {
    QFile file(serviceFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(service.join(QLatin1Char('\n'))
                   .replace(installedExec, QStringLiteral("Exec=\"%1\"").arg(agentProgram))
                   .toUtf8());
  }
  ExpectTheBusStartsTheAgent(QFileInfo(serviceFile).path(), Package().Path(kProgramFolder), agentProgram);
}

// `cmake --install` into a prefix of one's own, as a user without the
// package does: whatever the umask, nothing installed is writable by others
// (the agent would refuse to load its host's code from such a folder), and
// the activation file names the program in that prefix, spaces and all.
TEST_F(InstalledPackageTest, InstalledIntoAPrefixTheAgentIsStartedByTheBus) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString prefix = scratch.filePath(QStringLiteral("my prefix"));
  const ProgramRun install = RunProgram(
      QStringLiteral("sh"),
      {QStringLiteral("-c"), QStringLiteral("umask 002 && exec \"$0\" --install \"$1\" --prefix \"$2\""),
       QStringLiteral(CORVIMO_CMAKE), QStringLiteral(CORVIMO_BINARY_DIR), prefix});
  ASSERT_EQ(install.exitCode, 0) << install.output.toStdString() << install.errors.toStdString();

  QStringList writable;
  QDirIterator entries(prefix, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QFileInfo entry(entries.next());
    if (entry.isSymLink()) continue;
    if (entry.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
      writable << entry.filePath();
  }
  EXPECT_TRUE(writable.isEmpty()) << writable.join(QLatin1Char('\n')).toStdString();

  const QString programFolder = prefix + QLatin1Char('/') + QStringLiteral(CORVIMO_INSTALL_PROGRAM_DIR);
  const QString agentProgram = programFolder + QStringLiteral("/corvimo-measure");
  const QString serviceFile = ServiceFileIn(prefix);
  EXPECT_TRUE(Lines(serviceFile).contains(QStringLiteral("Exec=\"%1\"").arg(agentProgram)))
      << Contents(serviceFile).toStdString();
  ExpectTheBusStartsTheAgent(QFileInfo(serviceFile).path(), programFolder, agentProgram);
}

// A prefix that the quoted path in the activation file cannot hold would
// leave a file the bus cannot start the agent from.
TEST_F(InstalledPackageTest, APrefixTheActivationFileCannotNameIsRefusedBeforeAnythingIsInstalled) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  for (const char* name : {"a \"quoted\" prefix", "a prefix\nExec=/bin/true"}) {
    SCOPED_TRACE(name);
    const QString prefix = scratch.filePath(QString::fromUtf8(name));
    const ProgramRun install = RunProgram(QStringLiteral(CORVIMO_CMAKE),
                                          {QStringLiteral("--install"), QStringLiteral(CORVIMO_BINARY_DIR),
                                           QStringLiteral("--prefix"), prefix});
    EXPECT_TRUE(install.finished);
    EXPECT_NE(install.exitCode, 0);
    EXPECT_TRUE(install.errors.contains(QLatin1String("activation file cannot name")))
        << install.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(prefix)) << "something was installed";
  }
}

TEST_F(InstalledPackageTest, TheInstalledHostRunsAWholeJobWithThePackagesFiles) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString out = scratch.filePath(QStringLiteral("job"));
  // Called by its link on the PATH, as a user calls it.
  const ProgramRun job = RunProgram(Package().Path(QStringLiteral("/usr/bin/corvimo-host")),
                                    {QStringLiteral("--out"), out}, CleanEnvironment(), 120000);
  ASSERT_TRUE(job.finished) << job.errors.toStdString();
  EXPECT_EQ(job.exitCode, 0) << job.output.toStdString() << job.errors.toStdString();
  EXPECT_TRUE(job.output.contains(QLatin1String("AgentComplete(False)"))) << job.output.toStdString();
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/reports/BC1.txt")));
  // Its installation came from the package's program folder, found through
  // the link.
  for (const char* file : {"Plenwick.so", "ENU119000.DLL", "CorvimoHostClasses.so"}) {
    SCOPED_TRACE(file);
    const QByteArray packaged =
        Contents(Package().Path(kProgramFolder + QLatin1Char('/') + QLatin1String(file)));
    EXPECT_FALSE(packaged.isEmpty());
    EXPECT_EQ(Contents(out + QStringLiteral("/installation/Bin/") + QLatin1String(file)), packaged);
  }
}

TEST_F(InstalledPackageTest, ThePackageHoldsWhatTheProgramsNeed) {
  const auto files = ContentsOf(Package().PackageFile());
  ASSERT_TRUE(files.has_value());
  QSet<QString> paths;
  QMap<QString, QString> links;
  for (const PackagedFile& file : *files) {
    paths.insert(file.path);
    if (!file.linkTarget.isEmpty()) links.insert(file.path, file.linkTarget);
  }
  const QString folder = kProgramFolder.mid(1);  // "usr/lib/corvimo"
  QStringList expected{
      folder + QStringLiteral("/corvimo-measure"),
      folder + QStringLiteral("/corvimo-host"),
      folder + QStringLiteral("/CorvimoHostClasses.so"),
      folder + QStringLiteral("/Plenwick.so"),
      folder + QStringLiteral("/ENUQV.chm"),
      folder + QStringLiteral("/DEUQV.chm"),
      QStringLiteral("usr/share/dbus-1/services/%1.service").arg(QLatin1String(kAgentBusName)),
      QStringLiteral("usr/share/man/man1/corvimo-measure.1.gz"),
      QStringLiteral("usr/share/man/man1/corvimo-host.1.gz"),
      QStringLiteral("usr/share/doc/corvimo/copyright"),
      QStringLiteral("usr/share/doc/corvimo/changelog.gz")};
  // Every string table of every language the build made.
  const QStringList tables =
      QDir(QStringLiteral(CORVIMO_BUILD_PROGRAM_DIR)).entryList({QStringLiteral("*.DLL")});
  ASSERT_FALSE(tables.isEmpty());
  for (const QString& table : tables) expected << folder + QLatin1Char('/') + table;
  for (const QString& path : expected) EXPECT_TRUE(paths.contains(path)) << path.toStdString();

  // The programs are on the PATH by relative links into the program folder.
  for (const QString& program : {QStringLiteral("corvimo-measure"), QStringLiteral("corvimo-host")}) {
    const QString link = QStringLiteral("usr/bin/") + program;
    ASSERT_TRUE(links.contains(link)) << link.toStdString();
    EXPECT_EQ(QDir::cleanPath(QStringLiteral("usr/bin/") + links[link]), folder + QLatin1Char('/') + program);
  }
}

// The agent loads code only from files and folders that their owner alone
// may write; the package's are root's.
TEST_F(InstalledPackageTest, EveryFileOfThePackagesIsRootsAndWritableByRootOnly) {
  for (const QString& package : {Package().PackageFile(), Package().DebugPackageFile()}) {
    SCOPED_TRACE(package.toStdString());
    const auto files = ContentsOf(package);
    ASSERT_TRUE(files.has_value());
    ASSERT_FALSE(files->isEmpty());
    for (const PackagedFile& file : *files) {
      EXPECT_EQ(file.owner, QStringLiteral("root/root")) << file.path.toStdString();
      if (file.mode.startsWith(QLatin1Char('l'))) continue;
      EXPECT_NE(file.mode[5], QLatin1Char('w')) << file.mode.toStdString() << " " << file.path.toStdString();
      EXPECT_NE(file.mode[8], QLatin1Char('w')) << file.mode.toStdString() << " " << file.path.toStdString();
    }
  }
}

TEST_F(InstalledPackageTest, TheProgramsAreStrippedAndTheirSymbolsAreInTheDebugPackage) {
  const auto debugFiles = ContentsOf(Package().DebugPackageFile());
  ASSERT_TRUE(debugFiles.has_value());
  QSet<QString> debugPaths;
  for (const PackagedFile& file : *debugFiles) debugPaths.insert(file.path);
  static const QRegularExpression kBuildId(QStringLiteral("Build ID: ([0-9a-f]{2})([0-9a-f]+)"));
  for (const char* name : {"corvimo-measure", "corvimo-host", "CorvimoHostClasses.so", "Plenwick.so"}) {
    SCOPED_TRACE(name);
    const QString file = Package().Path(kProgramFolder + QLatin1Char('/') + QLatin1String(name));
    const ProgramRun sections = RunProgram(
        QStringLiteral("readelf"), {QStringLiteral("--section-headers"), QStringLiteral("--wide"), file});
    ASSERT_EQ(sections.exitCode, 0) << sections.errors.toStdString();
    EXPECT_FALSE(sections.output.contains(QLatin1String(".debug_info"))) << "not stripped";
    EXPECT_FALSE(sections.output.contains(QLatin1String(".symtab"))) << "not stripped";
    const ProgramRun notes = RunProgram(QStringLiteral("readelf"), {QStringLiteral("--notes"), file});
    const QRegularExpressionMatch id = kBuildId.match(notes.output);
    ASSERT_TRUE(id.hasMatch()) << notes.output.toStdString();
    const QString symbols =
        QStringLiteral("usr/lib/debug/.build-id/%1/%2.debug").arg(id.captured(1), id.captured(2));
    EXPECT_TRUE(debugPaths.contains(symbols)) << symbols.toStdString();
  }
}

// An installed program needs no test library, and each is built with the
// distribution's hardening: relocations read-only and bound at start, and
// the checked variants of the string and memory functions where the
// compiler could use them (a program that calls such a function calls at
// least one checked one; the host's class library copies only what the
// compiler cannot size, so it has none to call, and lintian, which knows
// the functions it counts better, does not hold that against it).
TEST_F(InstalledPackageTest, TheProgramsNeedNoTestLibraryAndAreHardened) {
  const ProgramRun depends =
      RunProgram(QStringLiteral("dpkg-deb"),
                 {QStringLiteral("--field"), Package().PackageFile(), QStringLiteral("Depends")});
  ASSERT_EQ(depends.exitCode, 0) << depends.errors.toStdString();
  EXPECT_FALSE(depends.output.contains(QLatin1String("libqt6test"))) << depends.output.toStdString();
  static const QRegularExpression kChecked(QStringLiteral("\\b__\\w+_chk\\b"));
  static const QRegularExpression kCheckable(QStringLiteral(
      "\\b(memcpy|memmove|memset|strcpy|strncpy|strcat|strncat|stpcpy|sprintf|snprintf|vsprintf|vsnprintf|"
      "printf|fprintf|vfprintf|read|fgets|realpath|getcwd|wcscpy|mbstowcs|wcstombs)@"));
  const struct {
    const char* name;
    bool checkedCalls;
  } files[] = {{"corvimo-measure", true},
               {"corvimo-host", true},
               {"Plenwick.so", true},
               {"CorvimoHostClasses.so", false}};
  for (const auto& [name, checkedCalls] : files) {
    SCOPED_TRACE(name);
    const QString file = Package().Path(kProgramFolder + QLatin1Char('/') + QLatin1String(name));
    const ProgramRun dynamic =
        RunProgram(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), file});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.errors.toStdString();
    EXPECT_FALSE(dynamic.output.contains(QLatin1String("libQt6Test"))) << dynamic.output.toStdString();
    EXPECT_TRUE(dynamic.output.contains(QRegularExpression(QStringLiteral("BIND_NOW|Flags:.* NOW\\b"))))
        << "relocations are not bound at start";
    const ProgramRun segments = RunProgram(
        QStringLiteral("readelf"), {QStringLiteral("--program-headers"), QStringLiteral("--wide"), file});
    EXPECT_TRUE(segments.output.contains(QLatin1String("GNU_RELRO"))) << "no read-only relocations";
    const ProgramRun symbols =
        RunProgram(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("--wide"), file});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.errors.toStdString();
    if (checkedCalls && symbols.output.contains(kCheckable)) {
      EXPECT_TRUE(symbols.output.contains(kChecked))
          << "calls " << kCheckable.match(symbols.output).captured(1).toStdString()
          << " but no checked function";
    }
  }
}

// The manual page's job on the agent program needs a display; without one
// the installed host says so before it writes anything, and how to give the
// job one, with programs that are there where the package is installed.
TEST_F(InstalledPackageTest, WithoutADisplayTheInstalledHostSaysHowToRunItsBusJob) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString out = scratch.filePath(QStringLiteral("job"));
  const ProgramRun job = RunProgram(
      Package().Path(QStringLiteral("/usr/bin/corvimo-host")),
      {QStringLiteral("--agent"), QStringLiteral("bus"), QStringLiteral("--out"), out}, CleanEnvironment());
  ASSERT_TRUE(job.finished) << job.errors.toStdString();
  EXPECT_EQ(job.exitCode, 2) << job.output.toStdString() << job.errors.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out)) << "written before the display was checked";
  EXPECT_TRUE(job.output.isEmpty()) << job.output.toStdString();
  EXPECT_TRUE(job.errors.contains(QLatin1String("xvfb-run -a dbus-run-session -- corvimo-host --agent bus")))
      << job.errors.toStdString();
  EXPECT_FALSE(job.errors.contains(QLatin1String("scripts/"))) << "names a script the package does not hold";
}

// A manual page that misses an option the program takes has fallen behind
// the program.
TEST_F(InstalledPackageTest, TheManualPagesDescribeEveryOptionOfTheirProgram) {
  static const QRegularExpression kOption(QStringLiteral("--[a-z][a-z-]*"));
  for (const QString& program : {QStringLiteral("corvimo-measure"), QStringLiteral("corvimo-host")}) {
    SCOPED_TRACE(program.toStdString());
    const ProgramRun help = RunProgram(Package().Path(QStringLiteral("/usr/bin/") + program),
                                       {QStringLiteral("--help")}, CleanEnvironment());
    ASSERT_EQ(help.exitCode, 0) << help.errors.toStdString();
    const ProgramRun page = RunProgram(
        QStringLiteral("gzip"),
        {QStringLiteral("-dc"), Package().Path(QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(program))});
    ASSERT_EQ(page.exitCode, 0) << page.errors.toStdString();
    // roff writes a hyphen of an option as "\-".
    const QString text = QString(page.output).replace(QLatin1String("\\-"), QLatin1String("-"));
    QSet<QString> options;
    for (const QRegularExpressionMatch& match : kOption.globalMatch(help.output))
      options.insert(match.captured());
    EXPECT_TRUE(options.contains(QStringLiteral("--help")));
    for (const QString& option : options) {
      const QRegularExpression described(QRegularExpression::escape(option) + QStringLiteral("(?![a-z-])"));
      EXPECT_TRUE(text.contains(described)) << option.toStdString() << " is not in the manual page";
    }
  }
}

}  // namespace
