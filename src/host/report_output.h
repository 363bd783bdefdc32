#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "host/pattern_graph.h"
#include "host/virtual_cmm.h"

class QPainter;

// The inspection report the host prints when the agent's "RP" record arrives:
// the feature's headings (name, type, number, class, identification), the
// table of the rows and columns the report format chose, one table per circle
// that an "RC" record asked for, and the graph of the pattern. As text, as a
// PNG page and as a PDF page. The host's own texts are English.
namespace corvimo::host {

// The host's name of a feature type on its report ("Bolt circle" for a report
// that carries a bolt circle, whatever its type number).
QString FeatureTypeName(const FeatureReport& report);
// The name of a characteristic class 0 to 4; empty for any other.
QString CharacteristicClassName(int characteristicClass);

// The graph of a fitted bolt circle (millimetres, machine coordinates) in its
// working plane; positionZoneMm marks holes whose true position exceeds it
// (0: no zone). None for a pattern that is not a bolt circle.
std::optional<graph::GraphInput> GraphInputFromPattern(const PatternResult& pattern, double positionZoneMm);

QString ReportText(const FeatureReport& report);

// Paints the page into a painter whose device is width x height pixels at 96
// dots per inch.
void PaintReportPage(QPainter& painter, const FeatureReport& report, int width, int height);

// Each writes one file; false, with the reason in `error`, when it cannot.
bool WriteReportText(const FeatureReport& report, const QString& path, QString* error = nullptr);
// A4, 96 dpi; a report longer than a page goes on in <name>-page2.png and so
// on beside `path`, listed in *morePages.
bool WriteReportPng(const FeatureReport& report, const QString& path, QString* error = nullptr,
                    QStringList* morePages = nullptr);
bool WriteReportPdf(const FeatureReport& report, const QString& path,
                    QString* error = nullptr);  // one A4 page

struct ReportFiles {
  QString text, png, pdf;
  QStringList morePngPages;  // <base>-page2.png, ... of a report longer than a page
};
// Writes all three into the folder as <base>.txt, <base>.png (and its further
// pages) and <base>.pdf.
bool WriteReportFiles(const FeatureReport& report, const QString& folder, const QString& baseName,
                      ReportFiles* files = nullptr, QString* error = nullptr);

}  // namespace corvimo::host
