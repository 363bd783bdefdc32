/*
 * Reads the text description of a part into a Part and builds the two built-in parts. Reader walks
 * the text line by line. The first meaningful line must be the "corvimo-part 1" header; after it,
 * each line is a keyword with arguments that Line checks and applies to the part being built. The
 * unit scale and the current form are kept as state that later lines use. After the last line,
 * Parse rejects a part with no features or with overlapping ones and fills every tolerance the
 * file left out from the defaults. AddBoltCircle and AddGrid serve both the parser and the default
 * parts.
 */
#include "host/part.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace corvimo::host {
namespace {

// Bound on the absolute value of every length, checked after conversion to millimetres.
constexpr double kLargestLength = 10000;  // millimetres
// Upper bound on holes and bosses together, enforced by Room before each layout. It also caps the
// pairwise overlap check at about two million pair tests.
constexpr int kMaxFeatures = 2048;

// The keys a file may name. SetDefaultTolerances gives each of these eight a value, so after Parse
// every key is present.
const QStringList kToleranceKeys = {QStringLiteral("D"), QStringLiteral("X"), QStringLiteral("Y"),
                                    QStringLiteral("Z"), QStringLiteral("R"), QStringLiteral("A"),
                                    QStringLiteral("P"), QStringLiteral("F")};

// What "boltcircle" and "grid" lay out: holes, or bosses of a height.
struct LayoutForm {
  // Plain holes with no height: the state before any "form" line and after "form hole".
  FeatureForm form = FeatureForm::Hole;
  double height = 0;
};

// Places count features on a circle of patternDiameter around centre, with angles in degrees, and
// records the pattern. Example: centre (0, 0), diameter 100, count 6 and step 0 give 60° steps, so
// the second feature sits at (50 cos 60°, 50 sin 60°) = (25, 43.30).
void AddBoltCircle(Part& part, Vec2 centre, double patternDiameter, int count, double holeDiameter,
                   double startAngle, double angleStep, LayoutForm layout = {}) {
  // A step of 0 spreads the features over the full turn. count is at least 1 here: the parser's
  // Count ensures it, and the default part passes 6.
  const double step = angleStep == 0 ? 360.0 / count : angleStep;
  for (int k = 0; k < count; ++k) {
    const double a = (startAngle + k * step) * kPi / 180.0;
    PartFeature hole;
    hole.nominal = {centre.u + patternDiameter / 2 * std::cos(a),
                    centre.v + patternDiameter / 2 * std::sin(a)};
    hole.diameter = holeDiameter;
    hole.form = layout.form;
    hole.height = layout.height;
    part.features.push_back(hole);
  }
  // The pattern record keeps the step as given, so 0 there still means even spacing.
  part.patterns.push_back({14, centre, patternDiameter, startAngle, angleStep, count, 0, 0, 0, holeDiameter});
  // Only the first pattern laid out becomes the part's main pattern; later ones are kept only in
  // patterns.
  if (part.pattern.kind == 0) part.pattern = part.patterns.back();
}

// Lays out row by row with the first axis running fastest, so feature number j * count1 + i sits
// at origin + (i * spacing1, j * spacing2). Spacings may be zero or negative here; zero spacing
// gives coincident features, which Parse then rejects as overlapping.
void AddGrid(Part& part, Vec2 origin, int count1, int count2, double spacing1, double spacing2,
             double holeDiameter, LayoutForm layout = {}) {
  for (int j = 0; j < count2; ++j) {
    for (int i = 0; i < count1; ++i) {
      PartFeature hole;
      hole.nominal = {origin.u + i * spacing1, origin.v + j * spacing2};
      hole.diameter = holeDiameter;
      hole.form = layout.form;
      hole.height = layout.height;
      part.features.push_back(hole);
    }
  }
  part.patterns.push_back({15, origin, 0, 0, 0, count1, count2, spacing1, spacing2, holeDiameter});
  if (part.pattern.kind == 0) part.pattern = part.patterns.back();
}

// The eight default tolerances; Parse uses them only for keys the file leaves out.
void SetDefaultTolerances(Part& part) {
  part.tolerances[QStringLiteral("D")] = {0.05, 0.05};
  part.tolerances[QStringLiteral("X")] = {0.1, 0.1};
  part.tolerances[QStringLiteral("Y")] = {0.1, 0.1};
  part.tolerances[QStringLiteral("Z")] = {0.1, 0.1};
  part.tolerances[QStringLiteral("R")] = {0.05, 0.05};
  part.tolerances[QStringLiteral("A")] = {0.5, 0.5};
  part.tolerances[QStringLiteral("P")] = {0.1, 0};
  part.tolerances[QStringLiteral("F")] = {0.05, 0};
}

// The reader's position and its way of reporting.
class Reader {
 public:
  // One Reader serves one Parse: Parse moves the part out, and the line count, scale and form
  // state are never reset.
  Reader(QString source) : source_(std::move(source)) {}

  PartReadResult Parse(const QString& text);

 private:
  // Puts the source name and the current line number in front of the message, as "name:line:
  // text", and returns false so checks chain with ||.
  bool Fail(const QString& message) {
    error_ = QStringLiteral("%1:%2: %3").arg(source_).arg(line_).arg(message);
    return false;
  }
  // A number as the file writes it: with a decimal point whatever the
  // user's locale, so a file reads the same everywhere.
  bool Number(const QString& token, const QString& what, double& value) {
    // Parses with the C locale, so only a point works as the decimal sign; any non-finite result
    // is refused.
    bool ok = false;
    value = QLocale::c().toDouble(token, &ok);
    if (ok && std::isfinite(value)) return true;
    // Used only to improve the message. If turning commas into points gives a number, that
    // spelling is suggested, so "12,5" is answered with "as in 12.5"; otherwise the generic
    // example is shown.
    QString pointed = token;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool comma = false;
    if (pointed != token) QLocale::c().toDouble(pointed, &comma);
    return Fail(
        QStringLiteral("%1 \"%2\" is not a number: a part file writes decimals with a point, as in %3")
            .arg(what, token, comma ? pointed : QStringLiteral("12.5")));
  }
  // Accepts only whole numbers that fit an int and are 1 or more, so counts and feature numbers
  // are never zero or negative.
  bool Count(const QString& token, const QString& what, int& value) {
    bool ok = false;
    value = token.toInt(&ok);
    if (!ok || value < 1)
      return Fail(QStringLiteral("%1 \"%2\" is not a whole number above 0").arg(what, token));
    return true;
  }
  // Reads lengths in the file's unit into millimetres; a metre is more than
  // any part on this machine.
  bool Length(const QString& token, const QString& what, double& value) {
    // The scale from the last "unit" line applies, so a unit line affects only the lengths after
    // it. Example: after "unit in", 400 becomes 10160 mm and fails the limit, while 393 becomes
    // 9982.2 mm and passes.
    if (!Number(token, what, value)) return false;
    value *= scale_;
    if (std::abs(value) > kLargestLength)
      return Fail(QStringLiteral("%1 is larger than the machine").arg(what));
    return true;
  }
  // Room for `more` features.
  bool Room(long long more) {
    // Counted in long long, so a grid's count1 * count2 cannot overflow before the comparison.
    if (static_cast<long long>(part_.features.size()) + more > kMaxFeatures)
      return Fail(QStringLiteral("a part holds at most %1 holes and bosses").arg(kMaxFeatures));
    return true;
  }
  bool Positive(const QString& token, const QString& what, double& value) {
    // Goes through Length, so the value is converted and bounded before the sign test.
    if (!Length(token, what, value)) return false;
    if (value <= 0) return Fail(QStringLiteral("%1 must be above 0").arg(what));
    return true;
  }
  bool Arity(const QStringList& t, int least, int most, const QString& form) {
    // n counts the arguments after the keyword; the keyword itself starts the usage message.
    const int n = static_cast<int>(t.size()) - 1;
    if (n < least || n > most) return Fail(QStringLiteral("%1 expects: %2").arg(t[0], form));
    return true;
  }
  bool Line(const QStringList& t);
  bool Deviations(const QStringList& t, int first, PartFeature& feature);
  bool CheckOverlaps();

  QString source_;
  QString error_;
  int line_ = 0;
  double scale_ = 1.0;
  LayoutForm layout_;
  Part part_;
};

// Reads up to three optional deviations, starting at token first. Each one given overwrites the
// feature's value, and missing ones keep what the feature had. The final check covers the diameter
// with the deviations in place, so neither a "hole" line nor a "deviate" line can leave a feature
// with ActualDiameter() at or below zero.
bool Reader::Deviations(const QStringList& t, int first, PartFeature& feature) {
  if (t.size() > first &&
      !Length(t[first], QStringLiteral("deviation along the first axis"), feature.offset.u))
    return false;
  if (t.size() > first + 1 &&
      !Length(t[first + 1], QStringLiteral("deviation along the second axis"), feature.offset.v))
    return false;
  if (t.size() > first + 2 && !Length(t[first + 2], QStringLiteral("size deviation"), feature.sizeDeviation))
    return false;
  if (feature.ActualDiameter() <= 0) return Fail(QStringLiteral("the size deviation leaves no diameter"));
  return true;
}

bool Reader::Line(const QStringList& t) {
  // Keywords match in any letter case; arguments keep their case.
  const QString key = t[0].toLower();
  if (key == QLatin1String("part")) {
    // The name is the rest of the line joined with single spaces and may be empty; no arity check
    // applies to it.
    part_.name = t.mid(1).join(QLatin1Char(' '));
    return true;
  }
  if (key == QLatin1String("unit")) {
    if (!Arity(t, 1, 1, QStringLiteral("unit mm|in"))) return false;
    const QString u = t[1].toLower();
    // Only mm and in are accepted, in any letter case.
    if (u == QLatin1String("mm"))
      scale_ = 1.0;
    else if (u == QLatin1String("in"))
      scale_ = kMmPerInch;
    else
      return Fail(QStringLiteral("unit \"%1\" is neither mm nor in").arg(t[1]));
    return true;
  }
  if (key == QLatin1String("plane")) {
    if (!Arity(t, 1, 1, QStringLiteral("plane XY|YZ|ZX"))) return false;
    const QString p = t[1].toUpper();
    if (p == QLatin1String("XY"))
      part_.plane = Plane::XY;
    else if (p == QLatin1String("YZ"))
      part_.plane = Plane::YZ;
    else if (p == QLatin1String("ZX"))
      part_.plane = Plane::ZX;
    else
      return Fail(QStringLiteral("plane \"%1\" is not XY, YZ or ZX").arg(t[1]));
    return true;
  }
  if (key == QLatin1String("surface")) {
    // A plain length, so the surface may be zero or negative.
    return Arity(t, 1, 1, QStringLiteral("surface <height>")) &&
           Length(t[1], QStringLiteral("surface"), part_.surface);
  }
  if (key == QLatin1String("side")) {
    if (!Arity(t, 1, 1, QStringLiteral("side 1|-1"))) return false;
    // "+1" is accepted as 1; no other spelling is.
    if (t[1] == QLatin1String("1") || t[1] == QLatin1String("+1"))
      part_.side = 1;
    else if (t[1] == QLatin1String("-1"))
      part_.side = -1;
    else
      return Fail(QStringLiteral("side must be 1 or -1"));
    return true;
  }
  if (key == QLatin1String("thickness")) {
    return Arity(t, 1, 1, QStringLiteral("thickness <length>")) &&
           Positive(t[1], QStringLiteral("thickness"), part_.thickness);
  }
  if (key == QLatin1String("noise")) {
    if (!Arity(t, 1, 1, QStringLiteral("noise <length>")) ||
        !Length(t[1], QStringLiteral("noise"), part_.noise))
      return false;
    // Zero noise is allowed; only a negative value fails.
    if (part_.noise < 0) return Fail(QStringLiteral("noise must not be negative"));
    return true;
  }
  if (key == QLatin1String("probe")) {
    return Arity(t, 1, 1, QStringLiteral("probe <diameter>")) &&
           Positive(t[1], QStringLiteral("probe diameter"), part_.probeDiameter);
  }
  if (key == QLatin1String("seed")) {
    if (!Arity(t, 1, 1, QStringLiteral("seed <whole number>"))) return false;
    bool ok = false;
    // A minus sign or a value beyond 64 bits makes the conversion fail.
    part_.seed = t[1].toULongLong(&ok);
    if (!ok) return Fail(QStringLiteral("seed \"%1\" is not a whole number").arg(t[1]));
    return true;
  }
  if (key == QLatin1String("hole") || key == QLatin1String("boss")) {
    // A boss takes a fourth fixed argument, its height, so its optional deviations begin one token
    // later.
    const bool boss = key == QLatin1String("boss");
    // The deviations start at token fixed + 1; a line may give du alone, du and dv, or all three.
    const int fixed = boss ? 4 : 3;
    if (!Arity(t, fixed, fixed + 3,
               boss ? QStringLiteral("boss <u> <v> <diameter> <height> [<du> <dv> [<dd>]]")
                    : QStringLiteral("hole <u> <v> <diameter> [<du> <dv> [<dd>]]")))
      return false;
    PartFeature f;
    f.form = boss ? FeatureForm::Boss : FeatureForm::Hole;
    if (!Length(t[1], QStringLiteral("u (its place along the plane's first axis)"), f.nominal.u) ||
        !Length(t[2], QStringLiteral("v (its place along the plane's second axis)"), f.nominal.v) ||
        !Positive(t[3], QStringLiteral("diameter"), f.diameter))
      return false;
    // Height is read only for a boss.
    if (boss && !Positive(t[4], QStringLiteral("height"), f.height)) return false;
    // Room is checked after the values are read, so a bad value is reported before the feature
    // limit.
    if (!Deviations(t, fixed + 1, f) || !Room(1)) return false;
    part_.features.push_back(f);
    return true;
  }
  if (key == QLatin1String("boltcircle")) {
    if (!Arity(t, 5, 7,
               QStringLiteral("boltcircle <cu> <cv> <pattern diameter> <count> <hole diameter> "
                              "[<start angle> [<step angle>]]")))
      return false;
    Vec2 c;
    // Angles stay 0 unless given, which means a start at 0° with even spacing.
    double d2 = 0, dh = 0, start = 0, step = 0;
    int count = 0;
    if (!Length(t[1], QStringLiteral("cu (the centre along the plane's first axis)"), c.u) ||
        !Length(t[2], QStringLiteral("cv (the centre along the plane's second axis)"), c.v) ||
        !Positive(t[3], QStringLiteral("pattern diameter"), d2) ||
        !Count(t[4], QStringLiteral("count"), count) || !Positive(t[5], QStringLiteral("hole diameter"), dh))
      return false;
    // Angles go through Number, not Length: they are degrees, and the unit scale never applies to
    // them.
    if (t.size() > 6 && !Number(t[6], QStringLiteral("start angle"), start)) return false;
    if (t.size() > 7 && !Number(t[7], QStringLiteral("step angle"), step)) return false;
    // The whole circle must fit before any hole is added, so a pattern is added completely or not
    // at all.
    if (!Room(count)) return false;
    // layout_ makes every feature of the circle a hole or a boss, as the last "form" line set.
    AddBoltCircle(part_, c, d2, count, dh, start, step, layout_);
    return true;
  }
  if (key == QLatin1String("grid")) {
    if (!Arity(t, 7, 7,
               QStringLiteral("grid <u0> <v0> <count1> <count2> <spacing1> <spacing2> <hole diameter>")))
      return false;
    Vec2 o;
    int n1 = 0, n2 = 0;
    double s1 = 0, s2 = 0, dh = 0;
    // Spacings go through Length, not Positive, so zero or negative spacing passes here.
    if (!Length(t[1], QStringLiteral("u0 (the first hole along the plane's first axis)"), o.u) ||
        !Length(t[2], QStringLiteral("v0 (the first hole along the plane's second axis)"), o.v) ||
        !Count(t[3], QStringLiteral("count1 (holes along the first axis)"), n1) ||
        !Count(t[4], QStringLiteral("count2 (holes along the second axis)"), n2) ||
        !Length(t[5], QStringLiteral("spacing1 (along the first axis)"), s1) ||
        !Length(t[6], QStringLiteral("spacing2 (along the second axis)"), s2) ||
        !Positive(t[7], QStringLiteral("hole diameter"), dh) || !Room(static_cast<long long>(n1) * n2))
      return false;
    AddGrid(part_, o, n1, n2, s1, s2, dh, layout_);
    return true;
  }
  if (key == QLatin1String("form")) {
    if (!Arity(t, 1, 2, QStringLiteral("form hole | form boss <height>"))) return false;
    const QString f = t[1].toLower();
    // "form hole" must stand alone and resets both form and height, while "form boss" needs its
    // height. The form stays in force for all later boltcircle and grid lines; single hole and
    // boss lines name their own form.
    if (f == QLatin1String("hole") && t.size() == 2) {
      layout_ = {};
      return true;
    }
    if (f == QLatin1String("boss") && t.size() == 3) {
      layout_.form = FeatureForm::Boss;
      // The form switches to boss before the height is checked; a bad height ends the parse
      // anyway.
      return Positive(t[2], QStringLiteral("height"), layout_.height);
    }
    return Fail(QStringLiteral("form expects: form hole | form boss <height>"));
  }
  if (key == QLatin1String("deviate")) {
    // Feature numbers count from 1 in laying-out order, the same numbers CheckOverlaps reports.
    if (!Arity(t, 3, 4, QStringLiteral("deviate <feature number> <du> <dv> [<dd>]"))) return false;
    int index = 0;
    if (!Count(t[1], QStringLiteral("feature number"), index)) return false;
    // Only features laid out above this line can be deviated; Count has already ruled out 0.
    if (index > static_cast<int>(part_.features.size()))
      return Fail(QStringLiteral("there is no feature %1 yet (the file has laid out %2)")
                      .arg(index)
                      .arg(part_.features.size()));
    return Deviations(t, 2, part_.features[static_cast<std::size_t>(index - 1)]);
  }
  if (key == QLatin1String("tolerance")) {
    if (!Arity(t, 2, 3, QStringLiteral("tolerance <key> <plus> [<minus>]"))) return false;
    // Keys match in any letter case and are stored in upper case.
    const QString k = t[1].toUpper();
    if (!kToleranceKeys.contains(k))
      return Fail(QStringLiteral("tolerance key \"%1\" is not one of D X Y Z R A P F").arg(t[1]));
    Tolerance tol;
    // Angles are degrees whatever the unit of lengths.
    const bool angle = k == QLatin1String("A");
    if (!(angle ? Number(t[2], QStringLiteral("plus"), tol.plus)
                : Length(t[2], QStringLiteral("plus"), tol.plus)))
      return false;
    // The minus value defaults to the plus value, so "tolerance D 0.02" gives 0.02 both ways.
    tol.minus = tol.plus;
    if (t.size() > 3 && !(angle ? Number(t[3], QStringLiteral("minus"), tol.minus)
                                : Length(t[3], QStringLiteral("minus"), tol.minus)))
      return false;
    // A later line for the same key replaces the earlier one.
    part_.tolerances[k] = tol;
    return true;
  }
  // Any other keyword stops the parse.
  return Fail(QStringLiteral("unknown keyword \"%1\"").arg(t[0]));
}

// Compares every pair of features at their actual positions and sizes. Two overlap when their
// centres are closer than the sum of their radii, so features that just touch pass. Example:
// diameters 10 and 8 need at least 9 between centres.
bool Reader::CheckOverlaps() {
  const auto& fs = part_.features;
  for (std::size_t a = 0; a < fs.size(); ++a) {
    for (std::size_t b = a + 1; b < fs.size(); ++b) {
      const double du = fs[a].Actual().u - fs[b].Actual().u;
      const double dv = fs[a].Actual().v - fs[b].Actual().v;
      if (std::hypot(du, dv) < (fs[a].ActualDiameter() + fs[b].ActualDiameter()) / 2) {
        // No line number, because the check runs over the whole part after reading; feature
        // numbers count from 1.
        error_ = QStringLiteral("%1: features %2 and %3 overlap").arg(source_).arg(a + 1).arg(b + 1);
        return false;
      }
    }
  }
  return true;
}

PartReadResult Reader::Parse(const QString& text) {
  PartReadResult result;
  bool header = false;
  // Lines are split on LF only; a CR left over from CR LF text counts as whitespace and disappears
  // in the token split.
  const QStringList lines = text.split(QLatin1Char('\n'));
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (const QString& raw : lines) {
    // Counted for every raw line, blank and comment lines included, so messages give the line
    // number an editor shows.
    ++line_;
    QString body = raw;
    const qsizetype hash = body.indexOf(QLatin1Char('#'));
    // Everything from '#' on is a comment, wherever it stands, so no value can contain '#'.
    if (hash >= 0) body.truncate(hash);
    const QStringList tokens = body.split(blanks, Qt::SkipEmptyParts);
    if (tokens.isEmpty()) continue;
    // The first line with tokens must have exactly two of them; blank and comment lines before it
    // are skipped.
    if (!header) {
      if (tokens.size() != 2 || tokens[0] != QLatin1String("corvimo-part")) {
        Fail(QStringLiteral("the file must begin with \"corvimo-part 1\""));
        result.error = error_;
        return result;
      }
      // The version is compared as text, so "1.0" is refused.
      if (tokens[1] != QLatin1String("1")) {
        Fail(QStringLiteral("part file version %1 is not supported (this host reads version 1)")
                 .arg(tokens[1]));
        result.error = error_;
        return result;
      }
      header = true;
      continue;
    }
    if (!Line(tokens)) {
      result.error = error_;
      return result;
    }
  }
  if (!header) {
    line_ = 1;
    Fail(QStringLiteral("the file is empty; it must begin with \"corvimo-part 1\""));
    result.error = error_;
    return result;
  }
  // Fails for a header with nothing after it, or with only settings lines.
  if (part_.features.empty()) {
    result.error = QStringLiteral("%1: the part has no holes or bosses").arg(source_);
    return result;
  }
  if (!CheckOverlaps()) {
    result.error = error_;
    return result;
  }
  // Tolerances the file leaves out take the host's defaults.
  Part defaults;
  SetDefaultTolerances(defaults);
  // try_emplace never replaces a key the file set.
  for (const auto& [k, tol] : defaults.tolerances) part_.tolerances.try_emplace(k, tol);
  // part_ is moved out, which leaves this Reader spent.
  result.part = std::move(part_);
  return result;
}

}  // namespace

Part Part::DefaultBoltCircle() {
  Part part;
  part.name = QStringLiteral("Flange plate");
  part.seed = 1;
  AddBoltCircle(part, {0, 0}, 100, 6, 10, 0, 0);
  // Indices count from 0 here: features[1] is the hole at 60°, (25, 43.30), features[3] the one at
  // 180°, (-50, 0), and features[4] the one at 240°. The default parts do not pass through
  // CheckOverlaps.
  part.features[1].offset = {0.02, -0.01};
  part.features[3].sizeDeviation = 0.015;
  part.features[4].offset = {-0.012, 0.018};
  SetDefaultTolerances(part);
  return part;
}

Part Part::DefaultRectangle() {
  Part part;
  part.name = QStringLiteral("Mounting plate");
  part.seed = 2;
  // A 3 by 2 grid from (20, 20) with spacings 40 and 30: features[2] is (100, 20), the end of the
  // first row, and features[4] is (60, 50), the middle of the second.
  AddGrid(part, {20, 20}, 3, 2, 40, 30, 8);
  part.features[2].offset = {0.015, -0.02};
  part.features[4].sizeDeviation = -0.01;
  SetDefaultTolerances(part);
  return part;
}

// Each call uses a fresh Reader, so nothing carries over between parses; sourceName only goes in
// front of the messages.
PartReadResult ParsePart(const QString& text, const QString& sourceName) {
  return Reader(sourceName).Parse(text);
}

PartReadResult ReadPartFile(const QString& path) {
  QFile file(path);
  // Text mode turns CR LF into LF before parsing.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    PartReadResult result;
    result.error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
    return result;
  }
  const QByteArray bytes = file.readAll();
  // The bytes are decoded as UTF-8, and only the file name, without its folder, names the source
  // in messages.
  return ParsePart(QString::fromUtf8(bytes), QFileInfo(path).fileName());
}

}  // namespace corvimo::host
