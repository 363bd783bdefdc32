// The printed inspection report: what its headings and tables show for a
// report format, and how its files are written.
#include "host/report_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

#include "host/simulated_host.h"
#include "support/failing_files.h"

namespace corvimo::host {
namespace {

// Builds a report for `format`, which must parse, since its result is dereferenced. X is measured
// as 10.012 against 10 ± 0.01, so 0.002 lies outside.
FeatureReport ReportWith(const char* format) {
  FeatureReport report;
  report.name = QStringLiteral("BC7");
  report.charClass = 1;
  report.featureType = 5;
  report.featureNumber = 3;
  report.format = *ParseReportFormat(QString::fromLatin1(format));
  // Writes the six columns in the order actual, nominal, plus, minus, deviation and outside, and
  // marks the row as measured.
  auto row = [&](int r, double actual, double nominal, double plus, double minus, double dev, double out) {
    const double values[6] = {actual, nominal, plus, minus, dev, out};
    for (int c = 0; c < 6; ++c) report.table.values[r][c] = values[c];
    report.table.measuredRow[r] = 1;
  };
  row(kRowX, 10.012, 10, 0.01, 0.01, 0.012, 0.002);
  // -0.00001 rounds to zero at four decimals; the table test checks that it is printed without a
  // minus sign.
  row(kRowY, -0.00001, 0, 0.01, 0.01, -0.00001, 0);
  row(kRowPosition, 0.024, 0, 0.05, 0, 0.024, 0);
  row(kRowAngle, 45.5, 45, 1, 1, 0.5, 0);
  return report;
}

// Splits the text into lines so a test can find a line by exact match and read the lines after it.
QStringList Lines(const FeatureReport& report) { return ReportText(report).split(QLatin1Char('\n')); }

TEST(ReportOutput, HeadingsFollowTheFormatFlags) {
  struct Case {
    const char* format;
    QStringList present;
    QStringList absent;
  };
  // The cases show that "%?#^" brings the name, type, number and class (class 1 reads "Major"),
  // that "%" brings the name alone, and that ":" with no columns gives only the general heading
  // and units, with no table.
  const Case cases[] = {
      {"%?#^ANPMDO:X",
       {"Feature name:", "BC7", "Feature type:         Circle", "Feature number:", "3", "Major"},
       {}},
      {"%ANPMDO:X", {"Feature name:"}, {"Feature type:", "Feature number:", "Characteristic class:"}},
      {":", {"INSPECTION REPORT", "Units:"}, {"Feature name:", "Row"}},
  };
  for (const Case& c : cases) {
    FeatureReport report = ReportWith(c.format);
    // Each case also gets a pattern of kind 14.
    report.pattern = PatternResult{};
    report.pattern->kind = 14;
    const QString text = ReportText(report);
    for (const QString& p : c.present)
      EXPECT_TRUE(text.contains(p)) << c.format << " lacks " << p.toStdString();
    for (const QString& a : c.absent)
      EXPECT_FALSE(text.contains(a)) << c.format << " has " << a.toStdString();
  }
  // An identification is printed even when the format has no heading flags, aligned with the other
  // headings.
  FeatureReport withId = ReportWith(":");
  withId.identification = QStringLiteral("Lot 9");
  EXPECT_TRUE(ReportText(withId).contains(QLatin1String("Identification:       Lot 9")));
}

TEST(ReportOutput, TableShowsTheChosenRowsAndColumns) {
  // Columns N, P, M, D and the blank B; the rows come out in the listed order TP, X, Y, A. With no
  // A column, there is no Actual title.
  const QStringList lines = Lines(ReportWith("NPMDB:TP,X,Y,A"));
  const qsizetype header =
      lines.indexOf(QStringLiteral("Row        Nominal        Plus       Minus         Dev"));
  ASSERT_GE(header, 0) << lines.join('\n').toStdString();
  // The position row has only its plus tolerance, and is titled as the
  // report window titles it; "B" is a blank column.
  EXPECT_EQ(lines.at(header + 1), QLatin1String("PS                      0.0500                  0.0240"));
  // The marker follows the out-of-tolerance value of 0.002, even though O is not among the
  // columns.
  EXPECT_EQ(lines.at(header + 2),
            QLatin1String("X          10.0000      0.0100      0.0100      0.0120  << out of tolerance"));
  EXPECT_EQ(lines.at(header + 3), QLatin1String("Y           0.0000      0.0100      0.0100      0.0000"))
      << "a value that rounds to zero has no sign";
  EXPECT_EQ(lines.at(header + 4), QLatin1String("A            45.00        1.00        1.00        0.50"))
      << "angles with the angular decimals";

  // No column titles, and the limit names under limit tolerancing.
  EXPECT_FALSE(ReportText(ReportWith("&NPM:X")).contains(QLatin1String("Nominal")));
  // "&" drops the column titles. Limit tolerancing retitles plus and minus as Upper and Lower.
  FeatureReport limits = ReportWith("NPM:X");
  limits.limitTolerancing = true;
  EXPECT_TRUE(ReportText(limits).contains(QLatin1String("Upper       Lower")));
}

// Twelve circles, each with its own table, make the report run past one page. WriteReportFiles
// then writes one PNG per page, with the second named base-page2.
TEST(ReportOutput, LongReportsGoOnToFurtherPages) {
  FeatureReport report = ReportWith("%ANPMDO:X,Y,TP");
  for (int i = 1; i <= 12; ++i) {
    CircleReport circle{i, *ParseReportFormat(QStringLiteral("ANPMDO:X,Y,DI,TP")), report.table};
    report.circles.push_back(circle);
  }
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ReportFiles files;
  QString error;
  ASSERT_TRUE(WriteReportFiles(report, folder.path(), QStringLiteral("BC7"), &files, &error))
      << error.toStdString();
  EXPECT_FALSE(QImage(files.png).isNull());
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("BC7-page2.png"))));
  EXPECT_TRUE(ReportText(report).contains(QLatin1String("Circle 12")));
  EXPECT_GT(QFileInfo(files.pdf).size(), 1000);
}

TEST(ReportOutput, WritersSayWhyTheyFail) {
  const FeatureReport report = ReportWith("ANPMDO:X");
  // A path under a folder that does not exist: every writer must return false and fill `error`.
  const QString nowhere = QDir::temp().filePath(QStringLiteral("corvimo-no-such-folder/x/report"));
  QString error;
  EXPECT_FALSE(WriteReportText(report, nowhere + QStringLiteral(".txt"), &error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_FALSE(WriteReportPng(report, nowhere + QStringLiteral(".png"), &error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_FALSE(WriteReportPdf(report, nowhere + QStringLiteral(".pdf"), &error));
  EXPECT_FALSE(error.isEmpty());
}

// On a full disk every writer says it failed, and no report file is left
// that looks written but is cut short.
TEST(ReportOutput, WritersFailOnAFullDiskAndLeaveNoCutFile) {
  // Each case pairs a file name with a writer; the PNG writer takes an extra argument, given here
  // as null.
  const FeatureReport report = ReportWith("ANPMDO:X");
  struct Case {
    const char* name;
    std::function<bool(const QString& path, QString* error)> write;
  };
  const Case cases[] = {
      {"BC7.txt", [&](const QString& path, QString* error) { return WriteReportText(report, path, error); }},
      {"BC7.png",
       [&](const QString& path, QString* error) { return WriteReportPng(report, path, error, nullptr); }},
      {"BC7.pdf", [&](const QString& path, QString* error) { return WriteReportPdf(report, path, error); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(c.name));
    QString error;
    // OnAFullDisk runs the write as if on a full disk and returns its result. The writer must
    // report failure with a reason, and the folder must stay empty, so no partial file is left.
    EXPECT_FALSE(corvimo::test::OnAFullDisk([&] { return c.write(path, &error); }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty())
        << QDir(folder.path()).entryList(QDir::Files).join(u' ').toStdString();
  }
}

// Letters, digits and underscores are kept, while dots and slashes are dropped. A name left with
// nothing falls back to "report".
TEST(ReportOutput, ReportFileNamesKeepOnlySafeCharacters) {
  EXPECT_EQ(ReportBaseName(QStringLiteral("BC_1")), QLatin1String("BC_1"));
  EXPECT_EQ(ReportBaseName(QStringLiteral("../../etc/passwd")), QLatin1String("etcpasswd"));
  EXPECT_EQ(ReportBaseName(QStringLiteral("///")), QLatin1String("report"));
}

}  // namespace
}  // namespace corvimo::host
