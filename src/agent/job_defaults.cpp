// What the agent remembers between jobs: the measuring mode in the part
// program's information file, whether every circle is reported in the
// operator's registry settings, and the sequence numbers of new features.
#include "agent/measure.h"

#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "report/feature_types.h"
#include "text/string_res.h"

namespace corvimo::agent {

using automation::ObjectRef;

namespace {

constexpr std::int32_t kBoltCirclePrefix = 110072;
constexpr std::int32_t kRectanglePrefix = 110087;

struct Store {
  QString file;     // the program information file; "" switches the store off
  QString userKey;  // the operator's settings key
};

Store ReadStore(const ObjectRef& context) {
  return {automation::Get(context, QStringLiteral("ProgramInformationFile")).ToString(),
          automation::Get(context, QStringLiteral("UserKey")).ToString()};
}

}  // namespace

void Measure::LoadInspectionDefaults() {
  if (!hostContext_) return;
  const Store store = ReadStore(hostContext_);
  if (store.file.isEmpty()) return;

  namespace s = platform::settings;
  const QString mode =
      platform::ReadIniString(store.file, QLatin1String(s::kMeasureWizardSection), QLatin1String(s::kModeKey));
  mode_ = mode == QLatin1String("1") ? 1 : 0;

  platform::RegEntry headings;
  headings.OpenKey(s::HeadingsKey(store.userKey));
  if (headings.GetBoolean(QLatin1String(s::kDisplayValues))) reportCircles_ = true;
}

void Measure::SaveInspectionDefaults() {
  if (!hostContext_) return;
  const Store store = ReadStore(hostContext_);
  if (store.file.isEmpty()) return;

  namespace s = platform::settings;
  // A file that cannot be written keeps the old mode; nothing else depends
  // on it.
  platform::WriteIniString(store.file, QLatin1String(s::kMeasureWizardSection), QLatin1String(s::kModeKey),
                           QString::number(mode_));

  platform::RegEntry headings;
  headings.OpenKey(s::HeadingsKey(store.userKey));
  headings.SetBoolean(QLatin1String(s::kDisplayValues), reportCircles_);
}

QString Measure::MakeFeatureNamePrefix() {
  const QString file = automation::Get(hostContext_, QStringLiteral("ProgramInformationFile")).ToString();
  const bool rectangle = patternKind_ == kRectangularPattern;
  const std::int16_t type = rectangle ? report::kRectangularPatternFeatureType : report::kBoltCircleFeatureType;
  const QString base = text::GetResString(rectangle ? kRectanglePrefix : kBoltCirclePrefix);

  // A blank file name numbers every feature 1. The report window records a
  // bolt circle's number when the operator keeps the proposed name; a
  // rectangular pattern has no report, so its number is taken here.
  const std::int16_t sequence = report::NextSequenceNumber(file, type);
  if (rectangle && !file.trimmed().isEmpty()) report::RecordSequenceNumber(file, type, sequence);
  return base + QString::number(sequence);
}

}  // namespace corvimo::agent
