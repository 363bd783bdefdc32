/*
 * Runs one bolt-circle job against a SimulatedHost through automation calls, playing the agent's
 * part. Script::Run attaches a core-data object and a feature library, configures the library from
 * the core data's current values, and posts each measuring command the library lists. It then
 * posts the report format, the row re-evaluations and the report records, and finally completes
 * the agent. Every command goes through ScriptAgent::Send, which waits in a nested event loop
 * until the host calls CommandComplete or the time-out passes. The first failure throws, and Run
 * returns it as the result's error.
 */
#include "host/scripted_job.h"

#include <QEventLoop>
#include <QTimer>

#include "automation/class_registry.h"
#include "automation/dispatch.h"

namespace corvimo::host {
namespace {

using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::ObjectRef;
using automation::Variant;

// The agent's half of posting: the host calls CommandComplete on it, which
// ends the wait.
class ScriptAgent : public automation::DispatchObject<ScriptAgent> {
 public:
  // The table is built once and shared by every instance. CommandComplete clears the pending flag
  // and quits the wait loop if one is running.
  static const automation::MemberTable<ScriptAgent>& Members() {
    static const automation::MemberTable<ScriptAgent> table = [] {
      automation::MemberTable<ScriptAgent> t;
      t.Method("CommandComplete", [](ScriptAgent& a, automation::Args&) {
        a.pending_ = false;
        if (a.loop_ != nullptr) a.loop_->quit();
        return Variant();
      });
      return t;
    }();
    return table;
  }

  ScriptAgent(ObjectRef context, int timeoutMs) : context_(std::move(context)), timeoutMs_(timeoutMs) {}

  // Posts one command and waits for its completion; false on a time-out.
  bool Send(const QString& command) {
    // pending_ is set before posting, so a completion that arrives during Call itself is seen and
    // no loop is run.
    pending_ = true;
    Call(context_, QStringLiteral("CommandPost"), {Variant(command), true, true});
    // Counts every post, including ones that later time out.
    ++sent_;
    if (pending_) {
      QEventLoop loop;
      // The time-out quits the loop with pending_ still true, so Send returns false.
      QTimer::singleShot(timeoutMs_, &loop, &QEventLoop::quit);
      loop_ = &loop;
      loop.exec();
      loop_ = nullptr;
    }
    return !pending_;
  }
  int Sent() const { return sent_; }

 private:
  ObjectRef context_;
  int timeoutMs_;
  bool pending_ = false;
  int sent_ = 0;
  QEventLoop* loop_ = nullptr;
};

// Row and column indices are passed as 16-bit integers.
Variant Row(int row) { return Variant(static_cast<std::int16_t>(row)); }

// Reads the core data's "s" value at (row, column) as a double.
double Cell(const ObjectRef& core, int row, int column) {
  return Get(core, QStringLiteral("s"), {Row(row), Row(column)}).ToDouble();
}

class Script {
 public:
  Script(SimulatedHost& host, const ScriptedJobOptions& options)
      : host_(host), options_(options), agent_(std::make_shared<ScriptAgent>(host.ContextObject(), options.commandTimeoutMs)) {
    // Installs the agent on the host's context so CommandComplete calls reach it. This happens
    // before Run posts anything.
    host_.Context()->SetAgent(agent_);
  }

  ScriptedJobResult Run() {
    ScriptedJobResult result;
    try {
      Attach();
      PrepareLibrary();
      PostMeasuringCommands();
      PostReport();
      Finish();
      result.ok = true;
    } catch (const automation::AutomationError& e) {
      // Automation errors carry description and source. Strings thrown by the steps below are used
      // as they are.
      result.error = QStringLiteral("%1 (%2)").arg(e.Description(), e.Source());
    } catch (const QString& message) {
      result.error = message;
    }
    // Set even on failure, so the caller sees how far the job got.
    result.commandsPosted = agent_->Sent();
    return result;
  }

 private:
  void Say(const QString& line) const {
    if (options_.progress) options_.progress(line);
  }

  void Attach() {
    const ObjectRef context = host_.ContextObject();
    // The core data is attached through the context's CommonDataProcess and CommonDataHandle. A
    // false answer stops the job.
    core_ = automation::CreateObject(QStringLiteral("DravelCoreData.DravelCoreData"));
    if (!Call(core_, QStringLiteral("Initialize"),
              {Get(context, QStringLiteral("CommonDataProcess")), Get(context, QStringLiteral("CommonDataHandle"))})
             .ToBool()) {
      throw QStringLiteral("the core data did not attach to the host");
    }
    library_ = automation::CreateObject(QStringLiteral("KestorLibrary.KestorLibrary"));
    if (!Call(library_, QStringLiteral("Initialize")).ToBool()) throw QStringLiteral("the feature library did not start");
    // Kind 14 is passed by reference to NewFeature.
    Variant kind(static_cast<std::int16_t>(14));
    Call(library_, QStringLiteral("NewFeature"), {ByRef(kind)});
  }

  // The pattern from the host's current feature, as the wizard would take it.
  void PrepareLibrary() {
    // Six holes, fixed for this job.
    const int circles = 6;
    Let(library_, QStringLiteral("ActivePlane"), Variant("XY"));
    Let(library_, QStringLiteral("ProbeCompType"), Variant("INT"));
    // The first position is column 1 of rows 2, 3 and 4. The diameters come from rows 5 and 0, the
    // latter doubled.
    Variant x(Cell(core_, 2, 1)), y(Cell(core_, 3, 1)), z(Cell(core_, 4, 1));
    Call(library_, QStringLiteral("SetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
    Let(library_, QStringLiteral("AutoMode"), Variant(true));
    Let(library_, QStringLiteral("BCCircleCount"), Variant(static_cast<std::int16_t>(circles)));
    Let(library_, QStringLiteral("Offset"), Variant(Cell(core_, 1, 1)));
    Let(library_, QStringLiteral("Offset2"), Variant(0.0));
    Let(library_, QStringLiteral("Diameter"), Variant(Cell(core_, 5, 1)));
    Let(library_, QStringLiteral("Diameter2"), Variant(2 * Cell(core_, 0, 1)));
    Let(library_, QStringLiteral("Altitude"), Get(core_, QStringLiteral("Altitude")));
    Let(library_, QStringLiteral("Clearance"), Get(core_, QStringLiteral("Clearance")));
    // Every key, from columns 2 and 3 of its row, as an agent copies them
    // when its job starts (limits under limit tolerancing; the position and
    // form rows are one-sided).
    struct Tolerance {
      const char* key;
      int row;
    };
    for (const Tolerance& t : {Tolerance{"X", 2}, Tolerance{"Y", 3}, Tolerance{"Z", 4}, Tolerance{"R", 0},
                               Tolerance{"A", 1}, Tolerance{"P", 9}, Tolerance{"F", 13}, Tolerance{"D", 5}}) {
      // Rows 9 and 13 send 0 as the second value instead of column 3.
      const bool oneSided = t.row == 9 || t.row == 13;
      Call(library_, QStringLiteral("SetBPTolerances"),
           {Variant(t.key), Cell(core_, t.row, 2), oneSided ? Variant(0.0) : Variant(Cell(core_, t.row, 3))});
    }
    Let(library_, QStringLiteral("LinearResolution"), Get(core_, QStringLiteral("S6A"), {Row(1)}));
    Let(library_, QStringLiteral("FeatureNamePrefix"), Variant("BC"));
    Variant touches(static_cast<std::int16_t>(options_.touchesPerCircle));
    // A non-zero answer means no command list. The library's LastError is added to the message.
    if (Call(library_, QStringLiteral("MakeCommandList"), {ByRef(touches)}).ToLong() != 0) {
      throw QStringLiteral("the feature library could not build the command list: ") +
          Get(library_, QStringLiteral("LastError")).ToString();
    }
    Say(QStringLiteral("Bolt circle of %1 holes, %2 touches each").arg(circles).arg(options_.touchesPerCircle));
  }

  void SendChecked(const QString& command) {
    if (!agent_->Send(command)) throw QStringLiteral("the host did not complete \"%1\"").arg(command);
    // Each command's status is read from the core data's S0 right after completion. A non-zero
    // status throws with the CMM's last message.
    const int status = Get(core_, QStringLiteral("S0")).ToLong();
    if (status != 0) {
      throw QStringLiteral("\"%1\" failed with status %2: %3").arg(command).arg(status).arg(host_.Cmm()->LastMessage());
    }
  }

  void PostMeasuringCommands() {
    Call(library_, QStringLiteral("ResetCommandList"));
    Variant record;
    int measuring = 0;
    while (Call(library_, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
      const automation::SafeArray& r = record.ToArray();
      const int flags = r.At(0).ToLong();
      // Only records with bit 1 set and bit 4 clear are posted and counted. Field 1 of the record
      // is the command text.
      if ((flags & 1) == 0 || (flags & 4) != 0) continue;  // listed, not posted
      SendChecked(r.At(1).ToString());
      ++measuring;
    }
    Say(QStringLiteral("Measured: %1 commands posted").arg(measuring));
    // Column 0 of rows 5, 2 and 3, printed to four decimals.
    Say(QStringLiteral("Pattern circle diameter %1, centre %2, %3")
            .arg(Cell(core_, 5, 0), 0, 'f', 4)
            .arg(Cell(core_, 2, 0), 0, 'f', 4)
            .arg(Cell(core_, 3, 0), 0, 'f', 4));
  }

  // What the report window does on OK: format, re-evaluate the rows, then
  // the report records appended to the list and posted.
  void PostReport() {
    // FM goes first so the format is in place before the DT and RP records.
    SendChecked(QStringLiteral("FM 0,") + options_.reportFormat);
    // Re-evaluates rows 0 through 17, each checked like any other command.
    for (int row = 0; row < 18; ++row) SendChecked(QStringLiteral("DT %1").arg(row));
    // Records are appended as SF, then ID only when an identification is given, then RP.
    QStringList records = {QStringLiteral("SF %1,2").arg(options_.featureName)};
    if (!options_.identification.isEmpty()) records << QStringLiteral("ID ") + options_.identification;
    records << QStringLiteral("RP ") + options_.reportFormat;
    for (const QString& text : records) {
      if (!Call(library_, QStringLiteral("AppendRecord"), {Variant(1), Variant(text)}).ToBool()) {
        throw QStringLiteral("the feature library refused the record \"%1\"").arg(text);
      }
    }
    Variant record;
    // Every record GetNextRecord yields after the appends is posted, with no flag check as in the
    // measuring loop.
    while (Call(library_, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
      SendChecked(record.ToArray().At(1).ToString());
    }
  }

  void Finish() {
    Call(library_, QStringLiteral("FinishCommandList"));
    Let(host_.ContextObject(), QStringLiteral("InstructionAccumulator"),
        Variant(automation::MakeArray({Variant("3"), Variant(options_.featureName + QStringLiteral("Measure")),
                                       Variant("PR")})));
    Variant cancelled(false);
    // Completes the agent, not cancelled, after the instruction accumulator is set. Report errors
    // collected by the host are joined into one failure.
    Call(host_.ContextObject(), QStringLiteral("AgentComplete"), {ByRef(cancelled)});
    if (!host_.ReportErrors().isEmpty()) throw host_.ReportErrors().join(QLatin1Char('\n'));
  }

  SimulatedHost& host_;
  // Held by reference, so the options must outlive the Script.
  const ScriptedJobOptions& options_;
  std::shared_ptr<ScriptAgent> agent_;
  ObjectRef core_;
  ObjectRef library_;
};

}  // namespace

ScriptedJobResult RunScriptedBoltCircleJob(SimulatedHost& host, const ScriptedJobOptions& options) {
  // The Script lives only for this call. Its agent stays installed on the host's context through
  // the shared pointer.
  return Script(host, options).Run();
}

}  // namespace corvimo::host
