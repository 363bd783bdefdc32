#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/context.h"
#include "host/core_data_store.h"
#include "host/installation.h"
#include "host/report_output.h"
#include "host/virtual_cmm.h"

// The simulated host wired together: the core data of its session, the
// virtual CMM with a part on its table, and the context it hands an agent,
// whose commands go to the CMM. Every report that an "RP" record finishes is
// written (text, PNG, PDF) into the report folder. A session runs job after
// job: the instruction list an agent hands over keeps its feature (S6A(0)
// goes up), and when the agent completes, the part's pattern is offered as
// the current feature again for the next one. Creating one registers the
// host's classes: the core data, the feature command library and the context
// server.
namespace corvimo::host {

struct SimulatedHostOptions {
  // The context's answers; the program information file and user key are
  // taken from the installation when one is given, the core data's process
  // and handle always from the host's store.
  ContextSettings context;
  Part part = Part::DefaultBoltCircle();
  // How the host tolerances its features: upper and lower limits in columns
  // 2 and 3 of the value table instead of plus and minus tolerances, and a
  // position zone that grows with the size's departure from maximum
  // material.
  bool limitTolerancing = false;
  bool mmcTolerancing = false;
  // Puts the core data into shared memory: an agent in another process and
  // the report graphics library (which reaches the data by its DataAddress
  // through the segment only) need it. Off keeps it on this process's heap.
  bool publishCoreData = true;
  // The contexts the context server "Halvory.Application" has.
  QStringList serverContexts;
  // Where finished reports go; empty: <installation>/Reports, or nowhere
  // without an installation.
  QString reportFolder;
  // The host reports a feature it keeps that the agent's records did not
  // report (a rectangular pattern: no report window), in kKeptFeatureFormat,
  // so every measured pattern has its report.
  bool reportEveryKeptFeature = false;
};

// The report format of a feature the host reports by itself: name, type and
// number headings, every column, the rows of the place, turn, size, position
// and form.
inline constexpr const char* kKeptFeatureFormat = "%?#ANPMDO:X,Y,Z,A,DI,TP,FM";

class SimulatedHost {
 public:
  explicit SimulatedHost(const Installation* installation = nullptr, SimulatedHostOptions options = {});
  ~SimulatedHost();
  SimulatedHost(const SimulatedHost&) = delete;
  SimulatedHost& operator=(const SimulatedHost&) = delete;

  const std::shared_ptr<CoreDataStore>& Store() const { return store_; }
  const std::shared_ptr<VirtualCmm>& Cmm() const { return cmm_; }
  const std::shared_ptr<host::Context>& Context() const { return context_; }
  // The context as the agent receives it.
  automation::ObjectRef ContextObject() const { return context_; }

  // Reports written so far, and what went wrong writing one.
  const std::vector<ReportFiles>& WrittenReports() const { return written_; }
  const QStringList& ReportErrors() const { return reportErrors_; }
  const QString& ReportFolder() const { return reportFolder_; }

 private:
  void WriteReport(const FeatureReport& report);

  std::shared_ptr<CoreDataStore> store_;
  std::shared_ptr<VirtualCmm> cmm_;
  std::shared_ptr<host::Context> context_;
  QString reportFolder_;
  std::vector<ReportFiles> written_;
  QStringList reportErrors_;
};

// A file name for a report of a feature: the name's letters, digits, "_" and
// "-", or "report" when none is left.
QString ReportBaseName(const QString& featureName);

}  // namespace corvimo::host
