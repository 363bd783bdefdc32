#include "operator/job_script.h"

#include <algorithm>
#include <cmath>

namespace corvimo::scripted {

QString TypedNumber(double value, int decimals, QChar separator) {
  QString text = QString::number(value, 'f', decimals);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  text.replace(QLatin1Char('.'), separator);
  return text;
}

namespace {

// Angles go into boxes that take no sign: the same direction in 0 to 360.
double PositiveAngle(double degrees) {
  const double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360.0 : a;
}

class ScriptWriter {
 public:
  explicit ScriptWriter(const JobDescription& job) : job_(job) {}

  void Line(const QString& line) { lines_ << line; }
  void Page(int page) { Line(QStringLiteral("page %1").arg(page)); }
  void Next() { Line(QStringLiteral("click cmdNext")); }
  // An entry box: typed on a keyboard host, through the keypad on a touch
  // host (a click into the box opens it).
  void Enter(const char* box, int index, double value) {
    const QString number = TypedNumber(value, job_.decimals, job_.decimalSeparator);
    if (job_.touchEntry) {
      Line(QStringLiteral("click %1 %2").arg(QLatin1String(box)).arg(index));
      Line(QStringLiteral("keypad ") + number);
    } else {
      Line(QStringLiteral("enter %1 %2 %3").arg(QLatin1String(box)).arg(index).arg(number));
    }
  }
  void Count(const char* box, int index, int value) { Enter(box, index, value); }

  void FirstPages() {
    Page(0);
    Line(QStringLiteral("click optMode %1").arg(job_.automatic ? 1 : 0));
    Line(QStringLiteral("click optType %1").arg(job_.external ? 1 : 0));
    Next();
    Page(1);
    Line(QStringLiteral("click optPlane %1").arg(job_.plane));
    Next();
  }

  // The clear direction on a parameter page: its "+" option is the first
  // of the pair, its "-" option the second.
  void ClearDirection(int firstOption) {
    Line(QStringLiteral("click optClearDir %1").arg(firstOption + (job_.clearDirection < 0 ? 1 : 0)));
  }

  // The box of the axis normal to the plane is locked in manual mode: the
  // operator guides the probe to the height.
  int NormalAxis() const { return job_.plane == 0 ? 2 : job_.plane == 1 ? 0 : 1; }

  void BoltCircle() {
    FirstPages();
    Page(2);
    Count("txtParam", 0, job_.pointsPerCircle);
    Count("txtParam", 1, job_.circles);
    Enter("txtParam", 2, PositiveAngle(job_.startAngle));
    Enter("txtParam", 3, PositiveAngle(job_.angleStep));
    ClearDirection(0);
    Next();
    Page(3);
    Enter("txtData", 0, job_.patternDiameter);
    for (int axis = 0; axis < 3; ++axis) {
      if (axis != NormalAxis() || job_.automatic) Enter("txtData", 1 + axis, job_.centre[axis]);
    }
    Next();
    Page(4);
    Enter("txtData", 4, job_.holeDiameter);
    if (job_.diameterTolerance > 0) Enter("txtData", 5, job_.diameterTolerance);
    Next();
  }

  // Measured again after Repeat: the wizard starts at its first page with
  // every value kept, and the operator only confirms the pages.
  void BoltCircleAgain() {
    for (int page = 0; page <= 4; ++page) {
      Page(page);
      Next();
    }
  }

  void Report(int measurement, int measurements) {
    const bool last = measurement == measurements - 1;
    Line(QStringLiteral("window FormInspectionRpt"));
    const QString name = job_.featureNames.value(measurement);
    if (!name.isEmpty() && job_.touchEntry) {
      // On a touch screen a click into the box opens the touch keyboard.
      Line(QStringLiteral("click txtFeatureName"));
      Line(QStringLiteral("keyboard ") + name);
    } else if (!name.isEmpty()) {
      Line(QStringLiteral("enter txtFeatureName ") + name);
    }
    if (!job_.reportGraph) Line(QStringLiteral("click chkShowGraph"));
    Line(last ? QStringLiteral("click cmdOK") : QStringLiteral("click cmdRepeat"));
  }

  void Rectangle() {
    FirstPages();
    Page(5);
    Count("txtParam", 4, job_.pointsPerCircle);
    Count("txtParam", 5, job_.count1);
    Count("txtParam", 6, job_.count2);
    Enter("txtParam", 7, job_.spacing1);
    Enter("txtParam", 8, job_.spacing2);
    ClearDirection(2);
    Next();
    Page(6);
    Next();
    Page(7);
    Enter("txtData", 17, job_.holeDiameter);
    if (job_.diameterTolerance > 0) Enter("txtData", 18, job_.diameterTolerance);
    for (int axis = 0; axis < 3; ++axis) Enter("txtData", 20 + 3 * axis, job_.centre[axis]);
    Next();
  }

  QStringList Lines() const { return lines_; }

 private:
  const JobDescription& job_;
  QStringList lines_;
};

}  // namespace

QStringList ScriptFor(const JobDescription& job) {
  ScriptWriter writer(job);
  if (job.pattern == JobDescription::Pattern::Rectangle) {
    writer.Rectangle();
    return writer.Lines();
  }
  const int measurements = std::max(1, job.measurements);
  for (int i = 0; i < measurements; ++i) {
    if (i == 0) {
      writer.BoltCircle();
    } else {
      writer.BoltCircleAgain();
    }
    writer.Report(i, measurements);
  }
  return writer.Lines();
}

}  // namespace corvimo::scripted
