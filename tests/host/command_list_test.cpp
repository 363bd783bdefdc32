/*
 * Checks that BuildCommandList turns a PatternSpec and a touch count into an ordered list of text
 * records, or refuses with an error and no records. Each record is a mnemonic followed by
 * comma-separated fields. The helpers read the records back: Of keeps the postable records of one
 * mnemonic, and Numbers reads their fields as doubles. With them the tests check circle order and
 * centres, touch points and directions, units, travel heights, and the header and tolerance
 * records. Notes start with '#' and are listed but held back from posting. FormatNumber, which
 * writes the numbers, is checked on its own at the end.
 */
#include "host/command_list.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace corvimo::host;

namespace {

std::vector<double> Numbers(const QString& record) {
  std::vector<double> out;
  for (const QString& f : record.mid(3).split(QLatin1Char(','))) out.push_back(f.toDouble());
  return out;
}

// The records of one mnemonic, postable ones only.
QStringList Of(const std::vector<CommandRecord>& records, const char* mnemonic) {
  QStringList out;
  for (const CommandRecord& r : records)
    if (IsPostable(r.flags) && r.text.startsWith(QLatin1String(mnemonic))) out << r.text;
  return out;
}

// The baseline valid spec has six circles of diameter 8 on a pattern diameter of 80 about (10, 20,
// -5). A radius of 40 puts the first circle at (50, 20, -5). Clearance 2 later appears as each
// touch's approach distance.
PatternSpec BoltCircle() {
  PatternSpec s;
  s.kind = 14;
  s.planeSet = true;
  s.automatic = true;
  s.compensation = ProbeComp::Internal;
  s.firstPosition = {10, 20, -5};
  s.diameter = 8;
  s.diameter2 = 80;
  s.circleCount = 6;
  s.altitudeMm = 15;
  s.clearanceMm = 2;
  s.name = QStringLiteral("BC1");
  return s;
}

// Keeps every bolt-circle setting except the kind, giving a 3 by 2 grid spaced 30 along the first
// axis and 20 along the second. The order is left to the caller so that each order constant can be
// tried.
PatternSpec Grid(int order) {
  PatternSpec s = BoltCircle();
  s.kind = 15;
  s.count1 = 3;
  s.count2 = 2;
  s.offset = 30;
  s.offset2 = 20;
  s.order = order;
  return s;
}

}  // namespace

TEST(CommandList, PlacesTheCirclesOfEachConfiguration) {
  struct Case {
    const char* what;
    PatternSpec spec;
    std::vector<int> order;                      // CS indices as measured
    std::vector<std::array<double, 3>> centres;  // CS centres in that order
  };
  // Four circles starting at angle 0, with no step set, are spread 90 degrees apart: 0 degrees
  // gives (10 + 40, 20), 90 gives (10, 20 + 40), and so on round the circle.
  PatternSpec even = BoltCircle();
  even.circleCount = 4;
  // Here offset is the start angle and offset2 the step, so the three centres sit at 30, 75 and
  // 120 degrees.
  PatternSpec stepped = BoltCircle();
  stepped.circleCount = 3;
  stepped.offset = 30;
  stepped.offset2 = 45;
  // Starting at 90 degrees with three circles and no step gives 90, 210 and 330 degrees. At 90 the
  // second axis Z gains the full radius: -5 + 40 = 35.
  PatternSpec yz = BoltCircle();
  yz.plane = Plane::YZ;
  yz.circleCount = 3;
  yz.offset = 90;
  // A negative first spacing walks the grid backwards along X, so the second circle sits at 10 -
  // 30 = -20.
  PatternSpec negative = Grid(kDiagonalByRow);
  negative.count1 = 2;
  negative.count2 = 2;
  negative.offset = -30;
  // An empty centres list skips the centre check. The grid orders are traced with index j * 3 + i
  // + 1. Diagonal by column goes down each column (1, 4, 2, 5, 3, 6), and the square orders
  // reverse every other row or column (1, 2, 3, 6, 5, 4).
  const Case cases[] = {
      {"bolt circle, evenly", even, {1, 2, 3, 4}, {{50, 20, -5}, {10, 60, -5}, {-30, 20, -5}, {10, -20, -5}}},
      {"bolt circle from 30 degrees, 45 apart",
       stepped,
       {1, 2, 3},
       {{10 + 40 * std::cos(kPi / 6), 20 + 40 * std::sin(kPi / 6), -5},
        {10 + 40 * std::cos(75 * kPi / 180), 20 + 40 * std::sin(75 * kPi / 180), -5},
        {10 + 40 * std::cos(120 * kPi / 180), 20 + 40 * std::sin(120 * kPi / 180), -5}}},
      // In YZ the first axis is Y and the second Z; X is the normal.
      {"bolt circle in YZ from 90 degrees",
       yz,
       {1, 2, 3},
       {{10, 20, 35},
        {10, 20 - 40 * std::sin(kPi / 3), -5 - 20},
        {10, 20 + 40 * std::sin(kPi / 3), -5 - 20}}},
      {"grid, diagonal by row", Grid(kDiagonalByRow), {1, 2, 3, 4, 5, 6}, {}},
      {"grid, diagonal by column", Grid(kDiagonalByColumn), {1, 4, 2, 5, 3, 6}, {}},
      {"grid, square by row", Grid(kSquareByRow), {1, 2, 3, 6, 5, 4}, {}},
      {"grid, square by column", Grid(kSquareByColumn), {1, 4, 5, 2, 3, 6}, {}},
      {"grid with a negative spacing",
       negative,
       {1, 2, 3, 4},
       {{10, 20, -5}, {-20, 20, -5}, {10, 40, -5}, {-20, 40, -5}}},
  };
  for (const Case& c : cases) {
    // Five touches per circle. This count must reappear as a CS field and as five PT records per
    // circle.
    const CommandListResult list = BuildCommandList(c.spec, 5);
    ASSERT_TRUE(list.ok) << c.what << ": " << list.error.toStdString();
    const QStringList starts = Of(list.records, "CS");
    // There is one CS record per circle. Its first field is the circle's index, which may differ
    // from the circle's place in the list.
    ASSERT_EQ(starts.size(), static_cast<qsizetype>(c.order.size())) << c.what;
    for (std::size_t k = 0; k < c.order.size(); ++k) {
      const std::vector<double> f = Numbers(starts[static_cast<qsizetype>(k)]);
      EXPECT_EQ(f[0], c.order[k]) << c.what << " circle " << k;
      if (!c.centres.empty()) {
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(f[1 + a], c.centres[k][a], 1e-5) << c.what << " circle " << k;
      }
      // Fields 4 and 5 are the circle diameter and the touch count, the same for every circle.
      EXPECT_EQ(f[4], 8) << c.what;
      EXPECT_EQ(f[5], 5) << c.what;
    }
    // Every circle: its touches, then its end.
    EXPECT_EQ(Of(list.records, "PT").size(), 5 * starts.size()) << c.what;
    EXPECT_EQ(Of(list.records, "CE").size(), starts.size()) << c.what;
  }
  // Grid index j * n1 + i + 1 sits at first + i * offset + j * offset2.
  const CommandListResult grid = BuildCommandList(Grid(kSquareByRow), 3);
  const QStringList starts = Of(grid.records, "CS");
  const std::vector<double> sixth = Numbers(starts[3]);  // index 6 = (2, 1)
  EXPECT_EQ(sixth[0], 6);
  EXPECT_NEAR(sixth[1], 10 + 2 * 30, 1e-9);
  EXPECT_NEAR(sixth[2], 20 + 1 * 20, 1e-9);
}

TEST(CommandList, TouchesGoRoundTheCircleIntoTheMaterial) {
  PatternSpec spec = BoltCircle();
  spec.circleCount = 3;
  const CommandListResult list = BuildCommandList(spec, 4);
  const QStringList touches = Of(list.records, "PT");
  // First circle at (50, 20): touches at 0, 90, 180, 270 degrees, outwards.
  const double expected[4][6] = {
      {54, 20, -5, 1, 0, 0}, {50, 24, -5, 0, 1, 0}, {46, 20, -5, -1, 0, 0}, {50, 16, -5, 0, -1, 0}};
  for (int t = 0; t < 4; ++t) {
    // Each PT record holds the touch point, a unit direction and the approach. For a hole the
    // direction points from the centre to the point, so the 90-degree touch at (50, 24) points
    // along +Y.
    const std::vector<double> f = Numbers(touches[t]);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(f[static_cast<std::size_t>(i)], expected[t][i], 1e-9) << t << "," << i;
    EXPECT_EQ(f[6], 2);  // approach = clearance
  }
  // A boss: touches point inwards and the probe walks round it.
  spec.compensation = ProbeComp::External;
  // External compensation flips the directions, so the first touch's X direction becomes -1. It
  // also adds MA records: nine for three circles of four touches, three per circle.
  const CommandListResult boss = BuildCommandList(spec, 4);
  EXPECT_EQ(Numbers(Of(boss.records, "PT")[0])[3], -1);
  EXPECT_EQ(Of(boss.records, "MA").size(), 3 * 3);
  // The CS record of an external circle ends with an EXT field.
  EXPECT_TRUE(Of(boss.records, "CS")[0].endsWith(QLatin1String(",EXT")));
}

TEST(CommandList, UnitsAltitudeAndClearDirection) {
  PatternSpec spec = BoltCircle();
  spec.circleCount = 3;
  spec.inches = true;
  spec.firstPosition = {1, 2, -0.25};
  spec.diameter = 0.375;
  spec.diameter2 = 4;
  spec.altitudeMm = 25.4;   // one inch
  spec.clearanceMm = 2.54;  // a tenth
  spec.clearDirection = -1;
  // Positions and diameters are read as inches, while altitude and clearance are given in
  // millimetres and converted.
  const CommandListResult list = BuildCommandList(spec, 3);
  ASSERT_TRUE(list.ok);
  // The first GO goes to the first circle at (1 + 2, 2), and its measuring Z of -0.25 moves one
  // inch down to -1.25.
  EXPECT_EQ(Of(list.records, "UN"), QStringList{QStringLiteral("UN IN")});
  // Travel height: the measuring height plus one inch along -Z.
  EXPECT_EQ(Of(list.records, "GO")[0], QStringLiteral("GO 3,2,-1.25"));
  // A clearance of 2.54 mm becomes 0.1 inch in the touch's approach field.
  EXPECT_EQ(Numbers(Of(list.records, "PT")[0])[6], 0.1);

  spec.inches = false;
  spec.clearDirection = 1;
  const CommandListResult mm = BuildCommandList(spec, 3);
  EXPECT_EQ(Of(mm.records, "UN"), QStringList{QStringLiteral("UN MM")});
  // The same figures are now read as millimetres, and the travel Z is -0.25 + 25.4 = 25.15 along
  // +Z.
  EXPECT_EQ(Of(mm.records, "GO")[0], QStringLiteral("GO 3,2,25.15"));
}

TEST(CommandList, ManualModeHasNoMovesAndFormatsAddCircleReports) {
  PatternSpec spec = BoltCircle();
  spec.automatic = false;
  spec.circleFormat = QStringLiteral("&NPM:DI,X,Y,TP");
  // Manual mode writes no GO moves and puts MAN in the header in place of AUTO. Each circle gets
  // an RC record made of its index followed by the circle format exactly as given.
  const CommandListResult list = BuildCommandList(spec, 3);
  EXPECT_TRUE(Of(list.records, "GO").isEmpty());
  EXPECT_TRUE(Of(list.records, "BP")[0].contains(QLatin1String(",MAN,")));
  const QStringList reports = Of(list.records, "RC");
  // Six RC records, one for each circle of the baseline.
  ASSERT_EQ(reports.size(), 6);
  EXPECT_EQ(reports[2], QStringLiteral("RC 3,&NPM:DI,X,Y,TP"));
}

TEST(CommandList, HeaderCarriesNominalAndTolerancesAndEndsThePattern) {
  PatternSpec spec = BoltCircle();
  spec.offset = 15;
  spec.tolerances[QStringLiteral("D")] = {0.05, 0.02};
  spec.tolerances[QStringLiteral("P")] = {0.1, 0};
  spec.name = QStringLiteral("BC%1,X");  // a name with a comma and a percent sign
  // BP lists the kind, plane, circle count, AUTO and the name. The name is written raw: its comma
  // is not escaped and its %1 stays as text.
  const CommandListResult list = BuildCommandList(spec, 3);
  EXPECT_EQ(Of(list.records, "BP")[0], QStringLiteral("BP 14,XY,6,AUTO,BC%1,X"));
  // A bolt circle's PN holds the first position, the pattern diameter, the start angle 15 and the
  // step, here left at 0.
  EXPECT_EQ(Of(list.records, "PN")[0], QStringLiteral("PN 10,20,-5,80,15,0"));
  const QStringList tol = Of(list.records, "TL");
  // Eight TL records are written, in a fixed order: D first, X second and P seventh. Rows without
  // a tolerance are written as 0,0.
  ASSERT_EQ(tol.size(), 8);
  EXPECT_EQ(tol[0], QStringLiteral("TL D,0.05,0.02"));
  EXPECT_EQ(tol[1], QStringLiteral("TL X,0,0"));
  EXPECT_EQ(tol[6], QStringLiteral("TL P,0.1,0"));
  // The list ends with EP, and its first record ends with the raw name.
  EXPECT_EQ(list.records.back().text, QStringLiteral("EP"));
  EXPECT_TRUE(list.records.front().text.endsWith(QLatin1String("BC%1,X")));

  PatternSpec grid = Grid(kSquareByColumn);
  // A grid's PN holds the first position, both counts, both spacings and the order, which
  // kSquareByColumn writes as -2.
  EXPECT_EQ(Of(BuildCommandList(grid, 3).records, "PN")[0], QStringLiteral("PN 10,20,-5,3,2,30,20,-2"));
}

TEST(CommandList, NotesAreListedButNotPosted) {
  const CommandListResult list = BuildCommandList(BoltCircle(), 3);
  int notes = 0;
  for (const CommandRecord& r : list.records) {
    const bool note = r.text.startsWith(QLatin1Char('#'));
    // A record is a note exactly when its text starts with '#', and only notes are held back from
    // posting.
    EXPECT_EQ(IsPostable(r.flags), !note) << r.text.toStdString();
    if (note) {
      EXPECT_EQ(r.flags, record_flags::kHeld);
      ++notes;
    }
  }
  // Seven notes, one more than the six circles.
  EXPECT_EQ(notes, 1 + 6);
  // IsPostable accepts flags 1 and 3 and rejects 0, 2, 4 and 5. The notes above show that it also
  // rejects kHeld.
  EXPECT_TRUE(IsPostable(1));
  EXPECT_FALSE(IsPostable(5));
  EXPECT_FALSE(IsPostable(4));
  EXPECT_FALSE(IsPostable(0));
  EXPECT_FALSE(IsPostable(2));
  EXPECT_TRUE(IsPostable(3));
}

TEST(CommandList, RefusesListsItCannotBuild) {
  struct Case {
    const char* what;
    PatternSpec spec;
    int touches;
  };
  PatternSpec twoCircles = BoltCircle();
  twoCircles.circleCount = 2;
  PatternSpec noDiameter = BoltCircle();
  noDiameter.diameter = 0;
  PatternSpec noPattern = BoltCircle();
  noPattern.diameter2 = -1;
  PatternSpec noPlane = BoltCircle();
  noPlane.planeSet = false;
  PatternSpec noColumn = Grid(1);
  noColumn.count2 = 0;
  // Forty circles on radius 40 are 9 degrees apart, which gives a chord of 2 * 40 * sin(4.5
  // degrees).
  PatternSpec crowded = BoltCircle();
  crowded.circleCount = 40;  // chord 6.3 < diameter 8
  PatternSpec sameSpot = Grid(1);
  sameSpot.offset = 0;
  PatternSpec badOrder = Grid(3);
  // 40 by 40 is 1600 circles.
  PatternSpec tooMany = Grid(1);
  tooMany.count1 = 40;
  tooMany.count2 = 40;
  PatternSpec noKind = BoltCircle();
  noKind.kind = 0;
  // A circle report format is refused with the list, before the machine moves,
  // not at the first circle's report after a hole has been measured.
  PatternSpec unknownColumn = BoltCircle();
  unknownColumn.circleFormat = QStringLiteral("NPQ:DI,X,Y");
  PatternSpec noColon = BoltCircle();
  noColon.circleFormat = QStringLiteral("NPM DI,X,Y");
  PatternSpec unknownRow = BoltCircle();
  unknownRow.circleFormat = QStringLiteral("NPM:DI,XX");
  // Two touches and 1001 touches are refused, while three touches build a list, as checked after
  // the loop.
  const Case cases[] = {
      {"2 touches", BoltCircle(), 2},
      {"too many touches", BoltCircle(), 1001},
      {"2 circles", twoCircles, 3},
      {"no circle diameter", noDiameter, 3},
      {"no pattern diameter", noPattern, 3},
      {"no plane", noPlane, 3},
      {"a grid without circles", noColumn, 3},
      {"overlapping circles", crowded, 3},
      {"grid circles on one spot", sameSpot, 3},
      {"an unknown order", badOrder, 3},
      {"more than 1024 circles", tooMany, 3},
      {"no pattern started", noKind, 3},
      {"a circle format with an unknown column", unknownColumn, 3},
      {"a circle format without a colon", noColon, 3},
      {"a circle format with an unknown row", unknownRow, 3},
  };
  for (const Case& c : cases) {
    const CommandListResult list = BuildCommandList(c.spec, c.touches);
    EXPECT_FALSE(list.ok) << c.what;
    EXPECT_FALSE(list.error.isEmpty()) << c.what;
    // A refusal returns no records at all, so no part of a bad list can be posted.
    EXPECT_TRUE(list.records.empty()) << c.what;
  }
  EXPECT_TRUE(BuildCommandList(BoltCircle(), 3).ok);
  // The error quotes the refused format text.
  EXPECT_TRUE(BuildCommandList(noColon, 3).error.contains(QLatin1String("NPM DI,X,Y")))
      << "the refusal names the format";
}

TEST(CommandList, NumbersAreWrittenPlainly) {
  EXPECT_EQ(FormatNumber(0), QStringLiteral("0"));
  // Values are rounded to at most five decimals with trailing zeros dropped, and a tiny negative
  // becomes plain 0 with no minus sign.
  EXPECT_EQ(FormatNumber(-0.0000001), QStringLiteral("0"));
  EXPECT_EQ(FormatNumber(43.30127018922), QStringLiteral("43.30127"));
  EXPECT_EQ(FormatNumber(-12.5), QStringLiteral("-12.5"));
  EXPECT_EQ(FormatNumber(100), QStringLiteral("100"));
}
