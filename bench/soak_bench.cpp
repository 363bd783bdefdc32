// A whole shift in one host session: many jobs one after the other, and what
// the host's process holds after every tenth of them. The goal is that
// nothing grows once the first jobs have warmed the caches.
//   - InProcess: the default bolt circle measured with the agent in this
//     process, the scripted operator at its real windows, a new agent each
//     job (created by ProgID, released when it completes).
//   - Repeat: one job that measures the bolt circle again and again through
//     the report window's Repeat (corvimo-host --repeat N); a sample after
//     every tenth report window.
//   - OverBus: agents on a private session bus, a process of their own for
//     each job, created and released job by job; each job starts, shows the
//     wizard and is cancelled by the host (nobody works the windows of an
//     agent drawn offscreen), so what is measured is create, run and
//     release across the bus.
// Each prints a line per tenth job: resident memory, open descriptors, live
// widgets, running timers, live automation objects made by ProgID (and over
// the bus: objects exported, peers remembered, agent processes left), and
// the counters give the growth per hundred jobs after the first ten.
//
//   QT_QPA_PLATFORM=offscreen build/bench/soak_bench
//   CORVIMO_SOAK_JOBS=300 build/bench/soak_bench --benchmark_filter=InProcess
//
// links: corvimo_agent corvimo_host corvimo_operator corvimo_bus corvimo_sys Qt6::DBus Qt6::Widgets
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "agent/measure.h"
#include "automation/class_registry.h"
#include "bus/private_bus.h"
#include "forms/event_loop.h"
#include "forms/form.h"
#include "host/agent_job.h"
#include "host/agents_on_bus.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "operator/job_script.h"
#include "operator/scripted_operator.h"
#include "sys/locale.h"

namespace {

namespace automation = corvimo::automation;
namespace bus = corvimo::bus;
namespace forms = corvimo::forms;
namespace host = corvimo::host;
namespace scripted = corvimo::scripted;

int JobsToRun(int fallback) {
  bool ok = false;
  const int jobs = qEnvironmentVariableIntValue("CORVIMO_SOAK_JOBS", &ok);
  return ok && jobs >= 20 ? jobs : fallback;
}

long ResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}

long OpenDescriptors() {
  return static_cast<long>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Running Qt timers that hang off the application or a widget (the toolkit's
// timers and the windows' own).
long RunningTimers() {
  long timers = 0;
  std::vector<QObject*> roots{QCoreApplication::instance()};
  for (QWidget* widget : QApplication::allWidgets()) roots.push_back(widget);
  for (QObject* root : roots) {
    for (const QTimer* timer : root->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) timers += timer->isActive() ? 1 : 0;
  }
  return timers;
}

// The automation objects made by ProgID in this process, as long as they
// live: every class factory registered now is wrapped to remember its objects.
class MadeObjects {
 public:
  void Watch(const QStringList& progIds) {
    for (const QString& progId : progIds) {
      const std::optional<automation::ClassFactory> factory = automation::RegisteredFactory(progId);
      if (!factory) continue;
      automation::RegisterClass(progId, [this, make = *factory] {
        automation::ObjectRef object = make();
        made_.push_back(object);
        return object;
      });
    }
  }
  void Add(const automation::ObjectRef& object) { made_.push_back(object); }
  long Live() {
    std::erase_if(made_, [](const std::weak_ptr<automation::Dispatch>& o) { return o.expired(); });
    return static_cast<long>(made_.size());
  }

 private:
  std::vector<std::weak_ptr<automation::Dispatch>> made_;
};

struct Sample {
  int job = 0;
  long residentKb = 0;
  long descriptors = 0;
  long widgets = 0;
  long timers = 0;
  long objects = 0;
  long exported = 0;
  long peers = 0;
  long agentProcesses = 0;
};

class Samples {
 public:
  void Take(Sample s) {
    s.residentKb = ResidentKb();
    s.descriptors = OpenDescriptors();
    s.widgets = static_cast<long>(QApplication::allWidgets().size());
    s.timers = RunningTimers();
    std::printf("  job %4d: %7ld kB resident, %3ld descriptors, %4ld widgets, %3ld timers, %3ld objects", s.job,
                s.residentKb, s.descriptors, s.widgets, s.timers, s.objects);
    if (s.exported >= 0) std::printf(", %ld exported, %ld peers, %ld agent processes", s.exported, s.peers, s.agentProcesses);
    std::printf("\n");
    std::fflush(stdout);
    taken_.push_back(s);
  }

  // Growth per hundred jobs from the first sample (the tenth job) to the
  // last, as counters.
  void Report(benchmark::State& state) const {
    if (taken_.size() < 2) return;
    const Sample& a = taken_.front();
    const Sample& b = taken_.back();
    const double per100 = 100.0 / (b.job - a.job);
    const auto growth = [per100](long from, long to) { return static_cast<double>(to - from) * per100; };
    state.counters["resident_kB_per_100"] = growth(a.residentKb, b.residentKb);
    state.counters["descriptors_per_100"] = growth(a.descriptors, b.descriptors);
    state.counters["widgets_per_100"] = growth(a.widgets, b.widgets);
    state.counters["timers_per_100"] = growth(a.timers, b.timers);
    state.counters["objects_per_100"] = growth(a.objects, b.objects);
    if (b.exported >= 0) {
      state.counters["exported_per_100"] = growth(a.exported, b.exported);
      state.counters["peers_per_100"] = growth(a.peers, b.peers);
      state.counters["agents_left"] = static_cast<double>(b.agentProcesses);
    }
    state.counters["resident_kB_last"] = static_cast<double>(b.residentKb);
  }

 private:
  std::vector<Sample> taken_;
};

// The host's installation and session, as corvimo-host has them.
struct Session {
  QTemporaryDir folder;
  std::optional<host::Installation> installation;
  std::unique_ptr<host::SimulatedHost> simulated;

  Session() {
    if (!qEnvironmentVariableIsSet("CORVIMO_PROGRAM_DIR")) {
      qputenv("CORVIMO_PROGRAM_DIR", QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")).toUtf8());
    }
    QString error;
    installation = host::LayOutInstallation(folder.filePath(QStringLiteral("installation")), {}, &error);
    if (!installation) {
      std::fprintf(stderr, "soak_bench: no installation: %s\n", qPrintable(error));
      return;
    }
    qputenv("CORVIMO_REGISTRY", installation->registryFile.toUtf8());
    host::SimulatedHostOptions options;
    options.context = installation->MakeContextSettings();
    options.reportFolder = folder.filePath(QStringLiteral("reports"));
    simulated = std::make_unique<host::SimulatedHost>(&*installation, options);
  }
};

// The default part's bolt circle as the operator reads it off the drawing:
// six holes of 10 on a circle of 100 round the origin, touched half way down
// the plate; `measurements` times, each but the last ending with Repeat, the
// features named BC<firstName>, BC<firstName + 1>, ...
QStringList BoltCircleScript(const host::Part& part, int measurements, int firstName = 1) {
  scripted::JobDescription job;
  job.circles = part.pattern.count1;
  job.patternDiameter = part.pattern.patternDiameter;
  job.startAngle = part.pattern.startAngle;
  job.angleStep = part.pattern.angleStep;
  const host::Vec3 centre = part.At(part.pattern.origin, -part.thickness / 2);
  for (int axis = 0; axis < 3; ++axis) job.centre[axis] = centre[axis];
  job.holeDiameter = part.pattern.holeDiameter;
  job.decimalSeparator = corvimo::sys::DecimalSeparator();
  job.measurements = measurements;
  // A name the host has not kept yet, or the report window asks first.
  for (int i = 0; i < measurements; ++i) job.featureNames << QStringLiteral("BC%1").arg(firstName + i);
  return scripted::ScriptFor(job);
}

// Runs one job with the agent in this process and the scripted operator at
// its windows; true when it finished (AgentComplete(False)).
bool RunJob(Session& session, const QStringList& script) {
  host::AgentJob job(session.simulated->Context());
  scripted::ScriptedOperator person;
  person.SetStepTimeoutMs(60000);
  person.SetStopAtUnansweredMessageBox(true);
  if (!person.AddScript(script)) return false;
  QObject::connect(session.simulated->Context().get(), &host::Context::commandCompleted, &person,
                   [&person] { person.KeepWaiting(); });
  QObject::connect(&person, &scripted::ScriptedOperator::failed, [&job](const QString& why) {
    std::fprintf(stderr, "soak_bench: the operator stopped: %s\n", qPrintable(why));
    job.Terminate();
  });
  if (!job.Start(QStringLiteral("CIRCLE"))) return false;
  person.Start();
  job.WaitForEnd(-1);
  person.Stop();
  return job.Completion() == false;
}

// Back in the host's own main loop between jobs: what was released during
// the job and waits for the event loop to delete it goes now.
void BetweenJobs() {
  forms::DoEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const QStringList kHostClasses{QStringLiteral("Corvimo.Measure"), QStringLiteral("DravelCoreData.DravelCoreData"),
                               QStringLiteral("KestorLibrary.KestorLibrary"), QStringLiteral("Halvory.Application")};

void InProcess(benchmark::State& state) {
  const int jobs = JobsToRun(100);
  for (auto _ : state) {
    corvimo::agent::RegisterMeasureClass();
    Session session;
    if (!session.simulated) return state.SkipWithError("no installation");
    MadeObjects made;
    made.Watch(kHostClasses);
    Samples samples;
    for (int job = 1; job <= jobs; ++job) {
      if (!RunJob(session, BoltCircleScript(host::Part::DefaultBoltCircle(), 1, job))) return state.SkipWithError("a job failed");
      BetweenJobs();
      if (job % 10 == 0) samples.Take({.job = job, .objects = made.Live(), .exported = -1});
    }
    samples.Report(state);
  }
}
BENCHMARK(InProcess)->Iterations(1)->Unit(benchmark::kSecond);

void Repeat(benchmark::State& state) {
  const int measurements = JobsToRun(100);
  for (auto _ : state) {
    corvimo::agent::RegisterMeasureClass();
    Session session;
    if (!session.simulated) return state.SkipWithError("no installation");
    MadeObjects made;
    made.Watch(kHostClasses);
    Samples samples;
    // A sample each time the report window of every tenth measurement comes
    // up: the earlier measurements are over by then.
    int reports = 0;
    const int observer = forms::AddModalObserver([&](forms::Form& form) {
      if (form.Name() != QLatin1String("FormInspectionRpt") || ++reports % 10 != 0) return;
      samples.Take({.job = reports, .objects = made.Live(), .exported = -1});
    });
    const bool finished = RunJob(session, BoltCircleScript(host::Part::DefaultBoltCircle(), measurements));
    forms::RemoveModalObserver(observer);
    if (!finished) return state.SkipWithError("the job failed");
    samples.Report(state);
  }
}
BENCHMARK(Repeat)->Iterations(1)->Unit(benchmark::kSecond);

// The agent processes now serving this host on the bus.
long AgentProcessesServing(const QString& hostName) {
  long count = 0;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    const qsizetype at = args.indexOf("--serve-for");
    if (at >= 0 && args.value(at + 1) == hostName.toUtf8()) ++count;
  }
  return count;
}

void OverBus(benchmark::State& state) {
  const int jobs = JobsToRun(60);
  for (auto _ : state) {
    Session session;
    if (!session.simulated) return state.SkipWithError("no installation");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bus::PrivateBus privateBus(
        {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/dbus-1/services"))},
        environment);
    if (!privateBus.IsRunning()) return state.SkipWithError("no private bus");
    {
      QDBusConnection connection = QDBusConnection::connectToBus(privateBus.Address(), QStringLiteral("soak"));
      host::AgentsOnBus agents(connection);
      QString error;
      if (!agents.Start(session.installation->registryFile, &error,
                        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}})) {
        return state.SkipWithError(qPrintable(error));
      }
      MadeObjects made;
      Samples samples;
      for (int job = 1; job <= jobs; ++job) {
        {
          host::AgentJob agentJob(session.simulated->Context());
          agents.Watch(agentJob);
          if (!agentJob.Start(QStringLiteral("CIRCLE"), &error)) return state.SkipWithError(qPrintable(error));
          made.Add(agentJob.Agent());
          // The agent shows its first page and waits for the operator; the
          // host cancels the job.
          forms::WaitUntil([] { return false; }, 300);
          agentJob.Cancel();
          if (!agentJob.WaitForEnd(30000)) return state.SkipWithError("a cancelled job did not end");
        }
        BetweenJobs();
        if (job % 10 == 0) {
          // The released agent's process ends within its watchdog's time.
          forms::WaitUntil([&] { return AgentProcessesServing(agents.Bridge().UniqueName()) == 0; }, 5000);
          samples.Take({.job = job,
                        .objects = made.Live(),
                        .exported = agents.Bridge().ExportCount(),
                        .peers = agents.Bridge().PeerRecordCount(),
                        .agentProcesses = AgentProcessesServing(agents.Bridge().UniqueName())});
        }
      }
      samples.Report(state);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("soak"));
  }
}
BENCHMARK(OverBus)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
