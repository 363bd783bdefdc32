/*
 * Builds an inspection report from a FeatureReport as plain text, as PNG pages and as PDF pages.
 * Headings and Tables choose what the report format asks for, and TableRows turns each table into
 * labelled, formatted cells. ReportText lays the cells out in fixed-width columns. PageBlocks
 * turns the same data, plus the pattern graph, into fixed-height blocks that paint themselves.
 * Paginate places the blocks on pages of a given height and PaintPage draws one page, so the PNG
 * writer, the PDF writer and PaintReportPage share one layout. WriteReportFiles writes the three
 * files in turn.
 */
#include "host/report_output.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <functional>
#include <vector>

#include "host/evaluation.h"
#include "sys/save_file.h"

namespace corvimo::host {
namespace {

// A4 at 96 dots per inch, the page both the PNG and the PDF show.
constexpr int kPageWidth = 794;
constexpr int kPageHeight = 1123;
// The margin is used on all four sides and also bounds pagination at the top and bottom of each
// page.
constexpr double kMargin = 56;
// Side of the square graph box in pixels. The graph block reserves this plus 20.
constexpr double kGraphSide = 420;

// Text colour for rows whose out-of-tolerance value is non-zero.
const QColor kOutColour(200, 0, 0);

// The index is compared with kActual through kOutOfTol and used directly as the value-table
// column, so the letter order here must match that column order.
int ValueColumnOf(const QString& letter) {
  static const QStringList letters{QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("P"),
                                   QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("O")};
  return static_cast<int>(letters.indexOf(letter));  // "B", a blank column, gives -1
}

// Under limit tolerancing the P and M columns read "Upper" and "Lower". A "B" column or an unknown
// letter gets an empty title.
QString ColumnTitle(const QString& letter, bool limit) {
  switch (ValueColumnOf(letter)) {
    case kActual:
      return QStringLiteral("Actual");
    case kNominal:
      return QStringLiteral("Nominal");
    case kPlusTol:
      return limit ? QStringLiteral("Upper") : QStringLiteral("Plus");
    case kMinusTol:
      return limit ? QStringLiteral("Lower") : QStringLiteral("Minus");
    case kDeviation:
      return QStringLiteral("Dev");
    case kOutOfTol:
      return QStringLiteral("Out");
    default:
      return {};
  }
}

QString Number(double value, int decimals) {
  // Decimals are clamped to 0..10. For example, -0.00004 with 4 decimals formats as "-0.0000"; it
  // has no digit 1-9, so the sign is dropped and "0.0000" is returned.
  QString text = QString::number(value, 'f', std::clamp(decimals, 0, 10));
  // A value that rounds to zero is shown without a sign, never "-0.0000".
  if (text.startsWith(QLatin1Char('-')) && !text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
    text.remove(0, 1);
  return text;
}

// The row as the agent's report window titles it: the position row comes
// as "TP" in the format and is "PS" in the window.
QString RowLabel(const QString& mnemonic) {
  return mnemonic == QLatin1String("TP") ? QStringLiteral("PS") : mnemonic;
}

// One table of the report: a format's rows and columns over a value table.
struct Table {
  // The pointers are non-owning and point into the FeatureReport, so a Table is usable only while
  // that report lives.
  QString title;  // empty for the feature's own table
  const ReportFormat* format = nullptr;
  const ValueTable* values = nullptr;
};

struct TableRow {
  QString label;
  QStringList cells;
  // Set from the row's out-of-tolerance cell even when the format shows no O column.
  bool out = false;
};

// Builds one TableRow per usable format row, with exactly one cell per format column so cells line
// up under the titles.
std::vector<TableRow> TableRows(const FeatureReport& report, const Table& t) {
  std::vector<TableRow> rows;
  for (qsizetype i = 0; i < t.format->rows.size(); ++i) {
    // dataRows normally runs parallel to rows, as ParseReportFormat fills it. If it is shorter,
    // the row is looked up again from the mnemonic.
    const int row = static_cast<std::size_t>(i) < t.format->dataRows.size()
                        ? t.format->dataRows[static_cast<std::size_t>(i)]
                        : DataRowOfMnemonic(t.format->rows.at(i));
    // Unknown mnemonics and rows past the value table are skipped, so a table can have fewer rows
    // than its format names.
    if (row < 0 || row >= kValueRows) continue;
    const int decimals = IsAngularRow(row) ? report.angularDecimals : report.linearDecimals;
    TableRow out{RowLabel(t.format->rows.at(i)), {}, t.values->values[row][kOutOfTol] != 0};
    for (const QString& letter : t.format->columns) {
      const int column = ValueColumnOf(letter);
      // A cell is blank for a "B" column, for Actual on a row with no measurement, and for Nominal
      // and Minus on a one-sided row.
      const bool blank = column < 0 || (column == kActual && t.values->measuredRow[row] == 0) ||
                         (IsOneSidedRow(row) && (column == kNominal || column == kMinusTol));
      out.cells << (blank ? QString() : Number(t.values->values[row][column], decimals));
    }
    rows.push_back(out);
  }
  return rows;
}

// The feature's own table comes first, with an empty title, followed by one table per circle
// titled by its index ("Circle 3"). A format with no rows produces no table.
std::vector<Table> Tables(const FeatureReport& report) {
  std::vector<Table> tables;
  if (!report.format.rows.isEmpty()) tables.push_back({QString(), &report.format, &report.table});
  for (const CircleReport& c : report.circles) {
    if (!c.format.rows.isEmpty())
      tables.push_back({QStringLiteral("Circle %1").arg(c.index), &c.format, &c.table});
  }
  return tables;
}

struct Heading {
  QString label;
  QString value;
};

// Order is name, type, number, class, identification, then units. Units are always added, so the
// list is never empty.
QList<Heading> Headings(const FeatureReport& report) {
  const ReportFormat& f = report.format;
  QList<Heading> headings;
  if (f.featureName) headings.append({QStringLiteral("Feature name"), report.name});
  if (f.featureType) headings.append({QStringLiteral("Feature type"), FeatureTypeName(report)});
  if (f.sequenceNumber)
    headings.append({QStringLiteral("Feature number"), QString::number(report.featureNumber)});
  if (f.charClass)
    headings.append({QStringLiteral("Characteristic class"), CharacteristicClassName(report.charClass)});
  if (!report.identification.isEmpty())
    headings.append({QStringLiteral("Identification"), report.identification});
  headings.append({QStringLiteral("Units"), report.inches ? QStringLiteral("inch") : QStringLiteral("mm")});
  return headings;
}

std::optional<graph::GraphInput> ReportGraph(const FeatureReport& report) {
  // No graph when the format lacks "!" or the report carries no pattern.
  if (!report.format.graph || !report.pattern) return std::nullopt;
  // The position row's plus tolerance is the zone. GraphInputFromPattern takes millimetres, so an
  // inch zone is scaled by kMmPerInch.
  const double zone = report.table.values[kRowPosition][kPlusTol];
  return GraphInputFromPattern(*report.pattern, report.inches ? zone * kMmPerInch : zone);
}

// Returns false so callers can write "return Fail(...)". The message is stored only when error is
// non-null.
bool Fail(QString* error, const QString& text) {
  if (error != nullptr) *error = text;
  return false;
}

// --- the page --------------------------------------------------------------

// A piece of the page with a fixed height that is never split across pages.
struct Block {
  // Paginate reserves only this height, so paint must stay within top..top+height or it overlaps
  // the next block.
  double height = 0;
  std::function<void(QPainter&, double top)> paint;
};

struct Fonts {
  QFont title, body, bold, small;
  // Pixel sizes give the same text size on the 96-dpi PNG and on the PDF, whose resolution is also
  // set to 96.
  Fonts() {
    title.setFamily(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(22);
    title.setBold(true);
    body.setFamily(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(13);
    bold = body;
    bold.setBold(true);
    small = body;
    small.setPixelSize(11);
  }
};

// Lays the graph out in the box's own coordinates, then draws each shape with its colour, pen
// width, dash and fill. save/restore keeps these settings out of later blocks.
void PaintGraph(QPainter& painter, const graph::GraphInput& input, const QRectF& box) {
  const graph::Layout layout =
      graph::LayOutPatternGraph(input, box.left(), box.top(), box.width(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const graph::Shape& s : layout.shapes) {
    const QColor colour(s.colour.r, s.colour.g, s.colour.b);
    painter.setPen(QPen(colour, s.penWidth, s.dashed ? Qt::DashLine : Qt::SolidLine));
    painter.setBrush(s.filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    switch (s.kind) {
      case graph::Shape::Kind::Circle:
        painter.drawEllipse(QPointF(s.x1, s.y1), s.r, s.r);
        break;
      case graph::Shape::Kind::Line:
        painter.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
        break;
      case graph::Shape::Kind::Text:
        // drawText takes a baseline, so the ascent is added to put the text's top at y1.
        painter.drawText(QPointF(s.x1, s.y1 + painter.fontMetrics().ascent()),
                         QString::fromStdString(s.text));
        break;
    }
  }
  painter.restore();
}

// Blocks come in page order: title, headings, the feature's table, the graph, then the circle
// tables. The lambdas copy what they draw but hold fonts by reference, so the Fonts object must
// outlive the blocks.
std::vector<Block> PageBlocks(const FeatureReport& report, const Fonts& fonts, double width) {
  std::vector<Block> blocks;
  // One line is the body font height plus 5 pixels of spacing. All headings and table rows use
  // this step.
  const double line = QFontMetricsF(fonts.body).height() + 5;
  const double ascent = QFontMetricsF(fonts.body).ascent();

  blocks.push_back({QFontMetricsF(fonts.title).height() + 18, [&fonts, width](QPainter& p, double top) {
                      p.setPen(Qt::black);
                      p.setFont(fonts.title);
                      p.drawText(QPointF(kMargin, top + QFontMetricsF(fonts.title).ascent()),
                                 QStringLiteral("Inspection Report"));
                      const double y = top + QFontMetricsF(fonts.title).height() + 6;
                      p.drawLine(QPointF(kMargin, y), QPointF(width - kMargin, y));
                    }});

  const QList<Heading> headings = Headings(report);
  // Height is one line per heading plus 10. For example, three headings with a 20-pixel line need
  // 70. Values start 170 pixels right of the margin.
  blocks.push_back({line * static_cast<double>(headings.size()) + 10,
                    [&fonts, headings, line, ascent](QPainter& p, double top) {
                      double y = top;
                      for (const Heading& h : headings) {
                        p.setPen(Qt::black);
                        p.setFont(fonts.bold);
                        p.drawText(QPointF(kMargin, y + ascent), h.label + QLatin1Char(':'));
                        p.setFont(fonts.body);
                        p.drawText(QPointF(kMargin + 170, y + ascent), h.value);
                        y += line;
                      }
                    }});

  auto addTable = [&](const Table& table) {
    const std::vector<TableRow> rows = TableRows(report, table);
    const bool titles = table.format->columnTitles;
    const QStringList columns = table.format->columns;
    const double labelWidth = 70;
    // Columns share the width left after the margins and the 70-pixel label, capped at 100. For
    // width 794 with six columns, (794−112−70)/6 = 102, so each column is 100. max(1, …) avoids
    // division by zero when there are no columns.
    const double cellWidth = std::min(
        100.0, (width - 2 * kMargin - labelWidth) / std::max<double>(1, static_cast<double>(columns.size())));
    // Must match what the painter below advances: an optional title line, a title row plus 3 for
    // the rule, one line per row, and 14 below.
    const double height = (table.title.isEmpty() ? 0 : line) + (titles ? line + 3 : 0) +
                          line * static_cast<double>(rows.size()) + 14;
    const bool limit = report.limitTolerancing;
    const QString title = table.title;
    blocks.push_back(
        {height,
         [&fonts, rows, titles, columns, labelWidth, cellWidth, limit, title, line](QPainter& p, double top) {
           double y = top;
           p.setPen(Qt::black);
           if (!title.isEmpty()) {
             p.setFont(fonts.bold);
             p.drawText(QRectF(kMargin, y, 300, line), Qt::AlignLeft | Qt::AlignVCenter, title);
             y += line;
           }
           if (titles) {
             p.setFont(fonts.bold);
             p.drawText(QRectF(kMargin, y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("Row"));
             double x = kMargin + labelWidth;
             for (const QString& letter : columns) {
               // Text is right-aligned in cellWidth − 8, which leaves an 8-pixel gap before the
               // next column.
               p.drawText(QRectF(x, y, cellWidth - 8, line), Qt::AlignRight | Qt::AlignVCenter,
                          ColumnTitle(letter, limit));
               x += cellWidth;
             }
             y += line;
             p.drawLine(QPointF(kMargin, y),
                        QPointF(kMargin + labelWidth + cellWidth * static_cast<double>(columns.size()), y));
             y += 3;
           }
           p.setFont(fonts.body);
           for (const TableRow& row : rows) {
             p.setPen(row.out ? kOutColour : QColor(Qt::black));
             p.drawText(QRectF(kMargin, y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter, row.label);
             double x = kMargin + labelWidth;
             for (const QString& cell : row.cells) {
               p.drawText(QRectF(x, y, cellWidth - 8, line), Qt::AlignRight | Qt::AlignVCenter, cell);
               x += cellWidth;
             }
             y += line;
           }
         }});
  };

  // The feature's own table, its graph, then the tables of its circles.
  const std::vector<Table> tables = Tables(report);
  std::size_t next = 0;
  // Only the untitled table, the feature's own, goes before the graph. If the format itself has no
  // rows, every table is a circle table and all follow the graph.
  if (!tables.empty() && tables.front().title.isEmpty()) addTable(tables[next++]);
  // The block is added whenever the format asks for a graph. Without drawable data it shows "No
  // graph data" in an empty frame.
  if (report.format.graph) {
    const std::optional<graph::GraphInput> input = ReportGraph(report);
    blocks.push_back({kGraphSide + 20, [&fonts, input, width](QPainter& p, double top) {
                        // The box is centred horizontally and starts 10 pixels below the block's
                        // top.
                        const QRectF box((width - kGraphSide) / 2, top + 10, kGraphSide, kGraphSide);
                        p.setPen(QColor(170, 170, 170));
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(box);
                        p.setFont(fonts.small);
                        if (input && graph::IsDrawable(*input)) {
                          PaintGraph(p, *input, box.adjusted(4, 4, -4, -4));
                        } else {
                          p.setPen(Qt::black);
                          p.drawText(box, Qt::AlignCenter, QStringLiteral("No graph data"));
                        }
                      }});
  }
  for (; next < tables.size(); ++next) addTable(tables[next]);
  return blocks;
}

// The blocks on pages: each page lists its blocks with their tops.
using Page = std::vector<std::pair<const Block*, double>>;

// Stacks blocks from the top margin. A block that would pass pageHeight − margin starts a new
// page. For example, with height 1123 the limit is 1067, so a block of 100 at y = 1000 moves to
// the next page. A block never starts a new page when the current page is empty, so an oversized
// block sits alone instead of looping. Pages hold pointers into blocks, so blocks must not change
// while pages are used.
std::vector<Page> Paginate(const std::vector<Block>& blocks, double pageHeight) {
  std::vector<Page> pages(1);
  double y = kMargin;
  for (const Block& b : blocks) {
    if (y + b.height > pageHeight - kMargin && !pages.back().empty()) {
      pages.emplace_back();
      y = kMargin;
    }
    pages.back().emplace_back(&b, y);
    y += b.height;
  }
  return pages;
}

// Clears the page to white first, so pages drawn one after another on a device do not show
// through. The "Page n of m" footer appears only for reports longer than one page.
void PaintPage(QPainter& painter, const Page& page, int number, int count, const Fonts& fonts, double width,
               double height) {
  painter.fillRect(QRectF(0, 0, width, height), Qt::white);
  for (const auto& [block, top] : page) block->paint(painter, top);
  if (count > 1) {
    painter.setPen(Qt::black);
    painter.setFont(fonts.small);
    painter.drawText(QRectF(0, height - kMargin / 2 - 10, width, 20), Qt::AlignCenter,
                     QStringLiteral("Page %1 of %2").arg(number).arg(count));
  }
}

}  // namespace

// Matches featureType against the ranges in order. For example, 5 gives "Circle", 20 gives
// "Width", and an unlisted 25 gives "Feature type 25".
QString FeatureTypeName(const FeatureReport& report) {
  // The feature's type by its number, as the agent's report window names it
  // beside the same feature (a bolt circle is feature type 5, a circle): the
  // operator finds on paper the words of the window.
  if (report.pattern && report.pattern->kind == 15) return QStringLiteral("Rectangular pattern");
  struct Range {
    int first, last;
    const char* name;
  };
  static constexpr Range kNames[] = {
      {1, 1, "Point"},
      {2, 2, "Plane"},
      {3, 3, "Line"},
      {4, 6, "Circle"},
      {7, 9, "Sphere"},
      {10, 12, "Cylinder"},
      {13, 15, "Cone"},
      {16, 18, "Ellipse"},
      {19, 19, "Distance"},
      {20, 22, "Width"},
      {29, 29, "Rectangular pattern"},
  };
  for (const Range& r : kNames) {
    if (report.featureType >= r.first && report.featureType <= r.last) return QString::fromLatin1(r.name);
  }
  return QStringLiteral("Feature type %1").arg(report.featureType);
}

QString CharacteristicClassName(int characteristicClass) {
  static const QStringList names{QStringLiteral("Critical"), QStringLiteral("Major"),
                                 QStringLiteral("Standard"), QStringLiteral("Minor"),
                                 QStringLiteral("Reference")};
  // Only classes 0 to 4 have names. Any other value gives an empty string.
  return characteristicClass >= 0 && characteristicClass < names.size() ? names.at(characteristicClass)
                                                                        : QString();
}

std::optional<graph::GraphInput> GraphInputFromPattern(const PatternResult& pattern, double positionZoneMm) {
  // Only a pattern of kind 14 gives graph input.
  if (pattern.kind != 14) return std::nullopt;
  graph::GraphInput input;
  // Centres are projected into the pattern's plane with ToPlane, so the graph works in that
  // plane's u and v coordinates.
  const Vec2 nominal = ToPlane(pattern.plane, pattern.nominalOrigin);
  const Vec2 actual = ToPlane(pattern.plane, pattern.origin);
  input.nominalCentreU = nominal.u;
  input.nominalCentreV = nominal.v;
  input.nominalDiameter = pattern.nominalDiameter;
  input.actualCentreU = actual.u;
  input.actualCentreV = actual.v;
  input.actualDiameter = pattern.diameter;
  for (const CircleResult& c : pattern.circles) {
    const Vec2 n = ToPlane(pattern.plane, c.nominalCentre);
    const Vec2 a = ToPlane(pattern.plane, c.centre);
    graph::GraphHole h{n.u, n.v, c.nominalDiameter, a.u, a.v, c.diameter, true, false};
    // Twice the centre offset is compared with the zone diameter. For example, an offset of (0.03,
    // 0.04) is 0.05 away, and 0.1 > 0.08 marks the hole out. A zone of 0 marks none.
    h.outOfTolerance = positionZoneMm > 0 && 2 * std::hypot(a.u - n.u, a.v - n.v) > positionZoneMm;
    input.holes.push_back(h);
  }
  // Input that graph::IsDrawable rejects is dropped, so callers see either drawable data or
  // nothing.
  if (!graph::IsDrawable(input)) return std::nullopt;
  return input;
}

QString ReportText(const FeatureReport& report) {
  QStringList lines{QStringLiteral("INSPECTION REPORT")};
  // Labels are padded to 22 characters, so values start in one column.
  for (const Heading& h : Headings(report)) lines << (h.label + QLatin1Char(':')).leftJustified(22) + h.value;
  // Each cell is right-aligned in 12 characters after a 6-character row label. Trailing spaces are
  // trimmed from every line.
  constexpr int kCell = 12;
  for (const Table& table : Tables(report)) {
    lines << QString();
    if (!table.title.isEmpty()) lines << table.title;
    if (table.format->columnTitles) {
      QString titles = QStringLiteral("Row").leftJustified(6);
      for (const QString& letter : table.format->columns) {
        titles += ColumnTitle(letter, report.limitTolerancing).rightJustified(kCell);
      }
      lines << titles.trimmed();
    }
    for (const TableRow& row : TableRows(report, table)) {
      QString text = row.label.leftJustified(6);
      for (const QString& cell : row.cells) text += cell.rightJustified(kCell);
      text = text.trimmed();
      if (row.out) text += QStringLiteral("  << out of tolerance");
      lines << text;
    }
  }
  if (report.format.graph) {
    const std::optional<graph::GraphInput> input = ReportGraph(report);
    lines << QString();
    if (input) {
      // The layout is computed here only to read its magnification for the summary line.
      const graph::Layout layout = graph::LayOutPatternGraph(*input, 0, 0, kGraphSide, kGraphSide);
      lines << QStringLiteral("Graph: %1 holes, deviations magnified %2 times (see the printed page).")
                   .arg(input->holes.size())
                   .arg(layout.magnification);
    } else {
      lines << QStringLiteral("Graph: no data.");
    }
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Paints only the first page. For a longer report the footer still gives the full page count.
void PaintReportPage(QPainter& painter, const FeatureReport& report, int width, int height) {
  const Fonts fonts;
  const std::vector<Block> blocks = PageBlocks(report, fonts, width);
  const std::vector<Page> pages = Paginate(blocks, height);
  PaintPage(painter, pages.front(), 1, static_cast<int>(pages.size()), fonts, width, height);
}

bool WriteReportText(const FeatureReport& report, const QString& path, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return Fail(error, file.errorString());
  const QByteArray text = ReportText(report).toUtf8();
  // A short write counts as a failure, as does a failed commit.
  if (file.write(text) != text.size() || !sys::CommitWhole(file))
    return Fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  return true;
}

// A report longer than a page goes on: the first page is <path>, the next
// ones <name>-page2.png and so on beside it.
bool WriteReportPng(const FeatureReport& report, const QString& path, QString* error,
                    QStringList* morePages) {
  const Fonts fonts;
  const std::vector<Block> blocks = PageBlocks(report, fonts, kPageWidth);
  const std::vector<Page> pages = Paginate(blocks, kPageHeight);
  const QFileInfo info(path);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
    {
      // The painter is confined to this block so painting has ended before the image is saved.
      QPainter painter(&image);
      PaintPage(painter, pages[i], static_cast<int>(i + 1), static_cast<int>(pages.size()), fonts, kPageWidth,
                kPageHeight);
    }
    // Later pages sit beside the first. For example, /out/r.png is followed by /out/r-page2.png,
    // /out/r-page3.png.
    const QString file =
        i == 0 ? path
               : info.dir().filePath(QStringLiteral("%1-page%2.png").arg(info.completeBaseName()).arg(i + 1));
    QSaveFile out(file);
    // A failure on a later page returns at once, leaving the pages already written on disk.
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !sys::CommitWhole(out)) {
      return Fail(error, QStringLiteral("Cannot write %1.").arg(file));
    }
    if (i > 0 && morePages != nullptr) *morePages << file;
  }
  return true;
}

bool WriteReportPdf(const FeatureReport& report, const QString& path, QString* error) {
  // The folder is checked first so a missing folder gets a clearer message than the open error.
  if (!QFileInfo(path).absoluteDir().exists())
    return Fail(error, QStringLiteral("Cannot write %1: no such folder.").arg(path));
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly))
    return Fail(error, QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
  QPdfWriter writer(&out);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // Zero margins and 96 dpi make the paint rectangle A4 at 96 pixels per inch, the same page size
  // the PNG uses.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(96);
  writer.setTitle(QStringLiteral("Inspection Report ") + report.name);
  writer.setCreator(QStringLiteral("Corvimo simulated host"));
  QPainter painter;
  if (!painter.begin(&writer)) return Fail(error, QStringLiteral("Cannot write %1.").arg(path));
  const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
  const Fonts fonts;
  const std::vector<Block> blocks = PageBlocks(report, fonts, area.width());
  const std::vector<Page> pages = Paginate(blocks, area.height());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The writer starts on its first page, so newPage is called only before each later page.
    if (i > 0) writer.newPage();
    PaintPage(painter, pages[i], static_cast<int>(i + 1), static_cast<int>(pages.size()), fonts, area.width(),
              area.height());
  }
  // end() must finish the PDF into the QSaveFile before it is committed.
  if (!painter.end() || !sys::CommitWhole(out))
    return Fail(error, QStringLiteral("Cannot write %1.").arg(path));
  return true;
}

bool WriteReportFiles(const FeatureReport& report, const QString& folder, const QString& baseName,
                      ReportFiles* files, QString* error) {
  const QDir dir(folder);
  // The file names are built first so a partial run can still report them. *files is set only when
  // all three writes succeed.
  ReportFiles written{dir.filePath(baseName + QStringLiteral(".txt")),
                      dir.filePath(baseName + QStringLiteral(".png")),
                      dir.filePath(baseName + QStringLiteral(".pdf")),
                      {}};
  // The files are written in order text, PNG, PDF, stopping at the first failure. Files written
  // before the failure stay on disk.
  if (!WriteReportText(report, written.text, error) ||
      !WriteReportPng(report, written.png, error, &written.morePngPages) ||
      !WriteReportPdf(report, written.pdf, error)) {
    return false;
  }
  if (files != nullptr) *files = written;
  return true;
}

}  // namespace corvimo::host
