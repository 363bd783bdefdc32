#pragma once

#include "agent/measure.h"
#include "automation/dispatch.h"
#include "automation/variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The agent as the wizard window sees it: the members the window calls, by
// name. What is the agent's own behaviour (the active plane and the normal
// axis it names, axis counts, the order, tolerances, the clearance direction)
// is the real agent's: those calls go on to a real Measure, whose feature
// command library is the simulated host's (create it with
// RecordingAgent::Create after host::RegisterHostClasses()). The rest are
// plain fields a test sets, and TouchKeyPad is only recorded: the keypad is
// the agent's, tested with the real agent on a touch host. Every let and
// method call the window makes is written to the log, so a test can see what
// reached the agent and in which order.
namespace corvimo::wizard::test {

class RecordingAgent : public automation::DispatchObject<RecordingAgent> {
 public:
  static std::shared_ptr<RecordingAgent> Create();
  static const automation::MemberTable<RecordingAgent>& Members();

  // The real agent the agent's own members go to, and its feature command
  // library (Kestor).
  std::shared_ptr<agent::Measure> real;
  automation::ObjectRef library;

  // The plane as the step machine sets it ("XY", "YZ" or "ZX"), and as the
  // agent holds it.
  void SetPlane(const QString& plane);
  QString ActivePlane() const { return real->ActivePlane(); }

  // Fields the window reads or sets.
  std::vector<std::int16_t> history;
  bool advance = false;
  bool back = false;
  bool cancel = false;
  bool dccAvailable = true;
  bool okToBack = false;
  bool reportCircles = false;
  bool touch = false;
  std::int16_t mode = 0;
  std::int16_t pointsNeeded = -1;
  std::int16_t resolution = 4;
  std::int32_t title = 119002;
  QString probeCompType = QStringLiteral("off");
  double x = 0;
  double y = 0;
  double z = 0;

  // What MainThread does; it counts its calls either way.
  std::function<void()> mainThread;
  int mainThreadCalls = 0;

  // The prompt and the box of each TouchKeyPad call.
  std::vector<std::pair<QString, automation::ObjectRef>> keypadRequests;
  // The number the operator's keypad hands back, if the test sets one: it
  // goes into the box's text as the agent writes it (a plain number, 0.03
  // for a box showing 0.0300).
  std::optional<double> keypadAnswer;

  // "Member=value" for every let, "Member(arg, ...)" for every method call.
  QStringList log;
  // The log entries that start with a prefix.
  QStringList Logged(const QString& prefix) const;

  // The library's stored tolerance pair of a key.
  std::pair<double, double> Tolerances(const QString& key) const;
  // A library property.
  automation::Variant LibraryValue(const QString& name) const;

 private:
  void Record(const QString& member, const automation::Args& args);
};

}  // namespace corvimo::wizard::test
