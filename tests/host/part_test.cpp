/*
 * Exercises the part file reader. ParsePart turns text in the corvimo-part format into a Part, or
 * into an error that names the source, the line and the fault; ReadPartFile does the same for a
 * file on disk, prefixing its file name. The tests check that each directive sets its field, that
 * a unit switch scales the lengths after it, and that features keep file order so deviate can
 * address them by number. Part::At and HeightAbove are checked as a pair that maps plane
 * coordinates and a height to machine axes and back.
 */
#include "host/part.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using namespace corvimo::host;

TEST(PartFile, ReadsEveryDirective) {
  // Comments after a hash are ignored. The bolt circle gives features 1 to 4, the boss in inches
  // is feature 5, and the last hole is feature 6.
  const char* text = R"(# a flange with its bolt circle and two dowel bosses
corvimo-part 1
part  Flange, rev B
plane ZX
surface 12.5
side -1
thickness 15
noise 0.001
seed 42
probe 3                        # the host's probe for this part
boltcircle 10 20 80 4 9 45     # four holes from 45 degrees
deviate 3 0.02 -0.01 0.005
unit in
boss 2 -2 0.5 0.25 0.001
unit mm
hole -60 0 6
tolerance D 0.04 0.01
tolerance a 0.25
)";
  // The second argument is the source name that error messages start with.
  const PartReadResult r = ParsePart(QString::fromUtf8(text), QStringLiteral("flange.part"));
  ASSERT_TRUE(r.part.has_value()) << r.error.toStdString();
  const Part& p = *r.part;
  // Everything after the keyword becomes the name, commas and inner spaces included.
  EXPECT_EQ(p.name, QStringLiteral("Flange, rev B"));
  EXPECT_EQ(p.plane, Plane::ZX);
  EXPECT_EQ(p.surface, 12.5);
  EXPECT_EQ(p.side, -1);
  EXPECT_EQ(p.thickness, 15);
  EXPECT_EQ(p.noise, 0.001);
  EXPECT_EQ(p.seed, 42u);
  EXPECT_EQ(p.probeDiameter, 3);
  EXPECT_EQ(Part().probeDiameter, kDefaultProbeDiameterMm);
  ASSERT_EQ(p.features.size(), 6u);
  // The pattern diameter of 80 gives a radius of 40, and the first hole sits at the start angle of
  // 45 degrees about (10, 20).
  EXPECT_NEAR(p.features[0].nominal.u, 10 + 40 * std::cos(kPi / 4), 1e-12);
  EXPECT_NEAR(p.features[0].nominal.v, 20 + 40 * std::sin(kPi / 4), 1e-12);
  // deviate counts features from 1, so feature 3 is index 2.
  EXPECT_EQ(p.features[2].offset.u, 0.02);
  // The size deviation adds to the diameter: 9 + 0.005 = 9.005.
  EXPECT_EQ(p.features[2].ActualDiameter(), 9.005);
  const PartFeature& boss = p.features[4];
  EXPECT_EQ(boss.form, FeatureForm::Boss);
  // Inch values are scaled by 25.4: 2 in is 50.8 mm, a height of 0.25 in is 6.35 mm, and an offset
  // of 0.001 in is 0.0254 mm.
  EXPECT_NEAR(boss.nominal.u, 50.8, 1e-12);
  EXPECT_NEAR(boss.height, 6.35, 1e-12);
  EXPECT_NEAR(boss.offset.u, 0.0254, 1e-12);
  // After "unit mm" the lengths are taken as written again.
  EXPECT_EQ(p.features[5].diameter, 6);
  EXPECT_EQ(p.pattern.kind, 14);
  EXPECT_EQ(p.pattern.count1, 4);
  EXPECT_EQ(p.pattern.startAngle, 45);
  EXPECT_EQ(p.tolerances.at(QStringLiteral("D")).minus, 0.01);
  // The key "a" is stored as "A", and a single value sets both plus and minus.
  EXPECT_EQ(p.tolerances.at(QStringLiteral("A")).minus, 0.25);  // one value: both sides
  EXPECT_EQ(p.tolerances.at(QStringLiteral("P")).plus, 0.1);    // not given: the default
  // Plane ZX with the free side towards -Y.
  const Vec3 above = p.At({1, 2}, 3);
  EXPECT_EQ(above.z, 1);
  EXPECT_EQ(above.x, 2);
  EXPECT_EQ(above.y, 9.5);
  EXPECT_EQ(p.HeightAbove(above), 3);
}

TEST(PartFile, ErrorsNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "part:1: the file is empty"},
      {"hole 0 0 5\n", "part:1: the file must begin with \"corvimo-part 1\""},
      {"corvimo-part 2\n", "part:1: part file version 2 is not supported"},
      {"corvimo-part 1\nhole 0 0\n", "part:2: hole expects: hole <u> <v> <diameter>"},
      {"corvimo-part 1\n\nhole 0 zero 5\n",
       "part:3: v (its place along the plane's second axis) \"zero\" is not a number: a part file writes "
       "decimals with a point, as in 12.5"},
      // A decimal comma, as a German user writes it: what the number is, and
      // how the file wants it.
      {"corvimo-part 1\nboltcircle 5,5 0 60 3 8\n",
       "part:2: cu (the centre along the plane's first axis) \"5,5\" is not a number: a part file writes "
       "decimals with a point, as in 5.5"},
      {"corvimo-part 1\nprobe 0\n", "part:2: probe diameter must be above 0"},
      {"corvimo-part 1\nhole 0 0 -5\n", "part:2: diameter must be above 0"},
      {"corvimo-part 1\nthickness 0\nhole 0 0 5\n", "part:2: thickness must be above 0"},
      {"corvimo-part 1\nplane XZ\n", "part:2: plane \"XZ\" is not XY, YZ or ZX"},
      {"corvimo-part 1\nside 2\n", "part:2: side must be 1 or -1"},
      {"corvimo-part 1\nunit cm\n", "part:2: unit \"cm\" is neither mm nor in"},
      {"corvimo-part 1\nholes 0 0 5\n", "part:2: unknown keyword \"holes\""},
      {"corvimo-part 1\nhole 0 0 5\ndeviate 2 0.1 0\n", "part:3: there is no feature 2 yet"},
      {"corvimo-part 1\nhole 0 0 5 0 0 -5\n", "part:2: the size deviation leaves no diameter"},
      {"corvimo-part 1\nboltcircle 0 0 100 0 10\n", "part:2: count \"0\" is not a whole number above 0"},
      {"corvimo-part 1\ntolerance Q 1\n", "part:2: tolerance key \"Q\" is not one of D X Y Z R A P F"},
      {"corvimo-part 1\nform boss\n", "part:2: form expects"},
      {"corvimo-part 1\nnoise -1\n", "part:2: noise must not be negative"},
      {"corvimo-part 1\n# nothing\n", "part: the part has no holes or bosses"},
      {"corvimo-part 1\nhole 0 0 10\nhole 6 0 4\n", "part: features 1 and 2 overlap"},
      {"corvimo-part 1\nunit in\nhole 1e6 0 5\n",
       "part:3: u (its place along the plane's first axis) is larger than the machine"},
      {"corvimo-part 1\ngrid 0 0 100 100 10 10 1\n", "part:2: a part holds at most 2048 holes and bosses"},
  };
  for (const Case& c : cases) {
    const PartReadResult r = ParsePart(QString::fromUtf8(c.text));
    EXPECT_FALSE(r.part.has_value()) << c.text;
    // Only the start of each message is compared, so a message may go on past the text given.
    EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.error)))
        << c.text << " gave: " << r.error.toStdString();
  }
}

TEST(PartFile, ReadsFromDiskAndSaysWhenItCannot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("plate.part"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // CRLF line endings must read like plain newlines; the error names the file by its name alone,
  // not its full path.
  file.write("corvimo-part 1\r\ngrid 0 0 2 2 20 20 6\r\nbogus\r\n");
  file.close();
  const PartReadResult bad = ReadPartFile(path);
  EXPECT_EQ(bad.error, QStringLiteral("plate.part:3: unknown keyword \"bogus\""));

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("corvimo-part 1\r\ngrid 0 0 2 2 20 20 6\r\n");
  file.close();
  const PartReadResult good = ReadPartFile(path);
  ASSERT_TRUE(good.part.has_value()) << good.error.toStdString();
  EXPECT_EQ(good.part->features.size(), 4u);
  // A grid gives pattern kind 15, where a bolt circle gives 14.
  EXPECT_EQ(good.part->pattern.kind, 15);

  const PartReadResult missing = ReadPartFile(dir.filePath(QStringLiteral("none.part")));
  EXPECT_FALSE(missing.part.has_value());
  // An unreadable file is reported with its name, not left as a missing part alone.
  EXPECT_TRUE(missing.error.contains(QLatin1String("none.part: cannot be read")));
}

TEST(PartFile, DefaultPartsHoldTheirPatterns) {
  const Part bolt = Part::DefaultBoltCircle();
  EXPECT_EQ(bolt.pattern.kind, 14);
  EXPECT_EQ(bolt.features.size(), 6u);
  EXPECT_EQ(bolt.pattern.patternDiameter, 100);
  const Part grid = Part::DefaultRectangle();
  EXPECT_EQ(grid.pattern.kind, 15);
  EXPECT_EQ(grid.features.size(), 6u);
  // Features run along u first, so index 4 of a 3 by 2 grid is column 1 of row 1, at (60, 50).
  EXPECT_EQ(grid.features[4].nominal.u, 60);  // (1, 1) of 3 x 2
  EXPECT_EQ(grid.features[4].nominal.v, 50);
}
