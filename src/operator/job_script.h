#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// A measuring job as the operator sees it on the drawing of the part: what
// pattern, where, how big, and what to do with the report. The program that
// puts the part on the table fills it in; ScriptFor turns it into the steps a
// person takes through the wizard and the report window (the script language
// of scripted_operator.h).
namespace corvimo::scripted {

struct JobDescription {
  enum class Pattern { BoltCircle, Rectangle };
  Pattern pattern = Pattern::BoltCircle;
  bool automatic = true;    // automatic mode (the machine moves); else manual
  bool external = false;    // bosses: the probe touches from outside
  int plane = 0;            // 0 XY, 1 YZ, 2 ZX
  int pointsPerCircle = 4;  // touches per hole
  // Bolt circle: number of holes, pattern diameter, polar angle of the first
  // hole and the angle between holes (0: evenly round the circle), degrees.
  int circles = 0;
  double patternDiameter = 0;
  double startAngle = 0;
  double angleStep = 0;
  // Rectangular pattern: holes along each axis of the plane and the spacings.
  int count1 = 0;
  int count2 = 0;
  double spacing1 = 0;
  double spacing2 = 0;
  // The centre of a bolt circle or the first hole of a rectangular pattern,
  // in machine axes X, Y, Z; the coordinate along the plane's normal is the
  // height at which the holes are touched.
  double centre[3] = {0, 0, 0};
  double holeDiameter = 0;
  // Plus and minus tolerance of the hole diameter; 0 keeps what the page shows.
  double diameterTolerance = 0;
  // Where the probe retracts between holes, along the plane's normal: 1 the
  // plus side, -1 the minus side (a part whose material lies on the plus
  // side is cleared towards minus).
  int clearDirection = 1;

  // How numbers are typed: decimals and the user's decimal separator.
  int decimals = 4;
  QChar decimalSeparator = QLatin1Char('.');
  // A touch-screen host: numbers through the keypad and names through the
  // touch keyboard instead of keys.
  bool touchEntry = false;

  // The report window of a bolt circle: the names the operator gives the
  // features, one per measurement (a missing or empty one keeps the name the
  // window proposes), whether the graph goes into the report, and how often
  // the pattern is measured: each measurement but the last ends with Repeat,
  // which starts the wizard again with the values kept.
  QStringList featureNames;
  bool reportGraph = true;
  int measurements = 1;
};

// The operator's steps for the whole job, ending with OK in the report window
// (or Next on the last page of a rectangular pattern).
QStringList ScriptFor(const JobDescription& job);

// A number as the operator types it: fixed decimals without trailing zeros,
// in the given decimal separator.
QString TypedNumber(double value, int decimals, QChar separator);

}  // namespace corvimo::scripted
