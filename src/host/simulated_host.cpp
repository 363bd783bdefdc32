#include "host/simulated_host.h"

#include <QDir>
#include <QFileInfo>

#include "host/cmm_executor.h"
#include "host/context_server.h"
#include "host/host_classes.h"

namespace corvimo::host {

SimulatedHost::SimulatedHost(const Installation* installation, SimulatedHostOptions options) {
  RegisterHostClasses();
  RegisterContextServer(options.serverContexts);

  store_ = CoreDataStore::Create(options.publishCoreData ? CoreDataStore::Sharing::Published
                                                         : CoreDataStore::Sharing::InProcess);
  store_->Modify([&](CoreDataBlock& b) {
    b.limitTolerancing = options.limitTolerancing ? 1 : 0;
    b.mmcTolerancing = options.mmcTolerancing ? 1 : 0;
    b.language = options.context.language;
  });
  const double probeDiameter = options.part.probeDiameter;
  cmm_ = std::make_shared<VirtualCmm>(store_, std::move(options.part));
  cmm_->SetProbeDiameterMm(probeDiameter);
  cmm_->PresetCurrentFeature();

  ContextSettings settings = std::move(options.context);
  if (installation != nullptr) {
    settings.programInformationFile = installation->programInformationFile;
    settings.userKey = installation->userKey;
  }
  settings.commonDataProcess = automation::Variant::FromLong(store_->Process());
  settings.commonDataHandle = automation::Variant(store_->Handle());
  context_ = Context::Create(std::move(settings), std::make_shared<CmmExecutor>(cmm_));

  reportFolder_ = options.reportFolder;
  if (reportFolder_.isEmpty() && installation != nullptr)
    reportFolder_ = installation->folder + QStringLiteral("/Reports");
  cmm_->SetReportHandler([this](const FeatureReport& report) { WriteReport(report); });

  // The agent never posts the list's "EJ": the feature is kept when the host
  // takes the instruction list, which every finished job hands over (a
  // rectangular pattern and a report without values included).
  QObject::connect(
      context_.get(), &Context::instructionsAccepted, context_.get(),
      [cmm = cmm_, reportKept = options.reportEveryKeptFeature] {
        // Before it is kept, while the report still gets its number.
        if (reportKept) {
          cmm->ReportUnreportedFeature(*ParseReportFormat(QString::fromLatin1(kKeptFeatureFormat)));
        }
        cmm->CommitFeature();
      });
  // After a job the value table holds the fitted pattern (row 5 its
  // diameter); the next agent in this session copies the current feature as
  // the nominal of a new one, so the host offers the part's pattern again.
  QObject::connect(context_.get(), &Context::agentCompleted, context_.get(),
                   [cmm = cmm_] { cmm->PresetCurrentFeature(); });
}

SimulatedHost::~SimulatedHost() { cmm_->SetReportHandler(nullptr); }

void SimulatedHost::WriteReport(const FeatureReport& report) {
  if (reportFolder_.isEmpty()) return;
  if (!QDir().mkpath(reportFolder_)) {
    reportErrors_ << QStringLiteral("Cannot create %1.").arg(reportFolder_);
    return;
  }
  // A name measured twice gets a second report beside the first.
  const QString base = ReportBaseName(report.name);
  QString name = base;
  for (int n = 2; QFileInfo::exists(QDir(reportFolder_).filePath(name + QStringLiteral(".txt"))); ++n) {
    name = QStringLiteral("%1-%2").arg(base).arg(n);
  }
  ReportFiles files;
  QString error;
  if (WriteReportFiles(report, reportFolder_, name, &files, &error)) {
    written_.push_back(files);
  } else {
    reportErrors_ << error;
  }
}

QString ReportBaseName(const QString& featureName) {
  QString name;
  for (QChar c : featureName) {
    if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') || c == QLatin1Char('-'))
      name += c;
  }
  return name.isEmpty() ? QStringLiteral("report") : name;
}

}  // namespace corvimo::host
