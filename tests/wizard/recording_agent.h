#pragma once

#include "automation/dispatch.h"
#include "automation/variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// The agent as the wizard window sees it, for the window's tests until they
// run against the real one: the members the window calls, by name, with the
// behaviour the agent gives them. Library-backed members go to a real feature
// command library of the simulated host (create it with RecordingAgent::Create
// after host::RegisterHostClasses()). Every let and method call the window
// makes is written to the log, so a test can see what reached the agent and
// in which order.
namespace corvimo::wizard::test {

class RecordingAgent : public automation::DispatchObject<RecordingAgent> {
 public:
  static std::shared_ptr<RecordingAgent> Create();
  static const automation::MemberTable<RecordingAgent>& Members();

  // The feature command library behind Kestor.
  automation::ObjectRef library;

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
  QString activePlane;
  QString probeCompType = QStringLiteral("off");
  double x = 0;
  double y = 0;
  double z = 0;

  // What MainThread does; it counts its calls either way.
  std::function<void()> mainThread;
  int mainThreadCalls = 0;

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
