/*
 * Builds a host installation on disk from InstallationOptions. LayOutInstallation fixes the paths
 * and creates Bin, then runs the writers in a fixed order: registry hive, program information
 * file, string tables, graphics library, help files, class registry. It stops at the first writer
 * that fails. Each writer reports through Fail into the optional error text and writes its files
 * through WriteFile, so a short write or a failed commit ends the run. The hive is collected in
 * memory by Hive and serialized once, and the help pages come from the kHelpTopics table through
 * HelpFileHtml.
 */
#include "host/installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "bus/installed_classes.h"
#include "host/context_server.h"
#include "host/core_data.h"
#include "host/feature_library.h"
#include "host/report_graphics.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "sys/program_folder.h"
#include "sys/reg_file.h"
#include "sys/registry.h"
#include "sys/save_file.h"

namespace corvimo::host {
namespace {

namespace keys = platform::settings;

// Turns the Latin-1 key constants of the settings header into QString; every key and value name
// written below passes through here.
QString Latin(const char* text) { return QString::fromLatin1(text); }

// Heading flags are stored as the strings "true" and "false", not as numbers.
QString Flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Returns false so a caller can write "return Fail(...)"; a null error pointer simply drops the
// message.
bool Fail(QString* error, const QString& text) {
  if (error != nullptr) *error = text;
  return false;
}

// Writes the whole buffer at once. A failed open, a write that returns fewer bytes than the buffer
// holds, or a failed commit all become one message carrying the file's error string.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !sys::CommitWhole(file)) {
    return Fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  }
  return true;
}

// Reads the whole source into memory and writes it through WriteFile, so the target is a fresh
// file whose permissions are not the source's; the library copies set them afterwards for that
// reason.
bool CopyFile(const QString& from, const QString& to, QString* error) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly))
    return Fail(error, QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
  return WriteFile(to, source.readAll(), error);
}

// The hive as the host's setup writes it.
class Hive {
 public:
  // Every key goes under the local-machine root joined to the settings root, with backslashes
  // separating the parts as in registry paths.
  Hive()
      : root_(Latin(sys::registry::kLocalMachine) + QLatin1Char('\\') + platform::RegEntry().DefaultRoot()) {}

  // The key is added before the value, so a value never lands in a key the file lacks; false when
  // either step is refused.
  bool Set(const QString& key, const QString& name, const QString& data) {
    const QString path = root_ + QLatin1Char('\\') + key;
    return file_.AddKey(path) && file_.SetString(path, name, data);
  }
  // Creates a key with no values, for keys that must exist even when empty.
  bool Key(const QString& key) { return file_.AddKey(root_ + QLatin1Char('\\') + key); }
  // The text of the hive file, produced once after all keys and values are set.
  QByteArray Bytes() const { return file_.Serialize(); }

 private:
  QString root_;
  sys::RegFile file_;
};

// Collects every key and value in one Hive and writes the file only when all of them were
// accepted. Because of ok &=, the remaining entries are still tried after a refusal, and the
// single message names the user key.
bool WriteRegistry(const Installation& inst, const InstallationOptions& o, QString* error) {
  Hive hive;
  bool ok = true;
  const QString common = Latin(keys::kCommonKey);
  // The common key and the identification key are created even when they end up holding no values.
  ok &= hive.Key(common);
  // An empty language leaves the value out altogether instead of storing an empty string.
  if (!o.defaultLanguage.isEmpty()) ok &= hive.Set(common, Latin(keys::kDefaultLanguage), o.defaultLanguage);
  ok &= hive.Set(common, Latin(keys::kCommonInstallDirectory), inst.folder);
  ok &= hive.Key(Latin(keys::kIsDataKey));
  // Value names come from MruValueName by position, so the first and newest text gets index 0.
  for (int i = 0; i < o.recentIdentifications.size(); ++i) {
    ok &= hive.Set(Latin(keys::kIsDataKey), keys::MruValueName(i), o.recentIdentifications.at(i));
  }
  if (o.withQuorivantSettings) {
    ok &= hive.Set(Latin(keys::kQuorivantSettingsKey), Latin(keys::kInstallDirectory), inst.folder);
  }
  if (o.withInspectionDefaults) {
    const QString headings = keys::HeadingsKey(o.userKey);
    // Pairs each heading value name with its option, so one loop writes all seven flags.
    const std::pair<const char*, bool> flags[] = {
        {keys::kFeatureName, o.featureName},     {keys::kFeatureType, o.featureType},
        {keys::kSeqNum, o.sequenceNumber},       {keys::kIdData, o.identification},
        {keys::kDisplayValues, o.displayValues}, {keys::kColumnTitles, o.columnTitles},
        {keys::kFeatureGraph, o.featureGraph},
    };
    for (const auto& [name, value] : flags) ok &= hive.Set(headings, Latin(name), Flag(value));
    const QString columns = keys::ColumnsKey(o.userKey);
    ok &= hive.Set(columns, Latin(keys::kBilateral), o.bilateralColumns);
    ok &= hive.Set(columns, Latin(keys::kLimit), o.limitColumns);
    // Starts from the defaults and overwrites the words the options give, adding any word that
    // only the options know. For example, rows {"Circle": "1,2,DI"} replaces only the Circle list
    // and leaves the other fifteen defaults in place.
    QMap<QString, QString> rows = DefaultRowLists();
    for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it) rows.insert(it.key(), it.value());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      // The empty word stands for the inspection-defaults key itself, formed by appending to the
      // user key; every other word gets its own key from RowsKey.
      const QString key = it.key().isEmpty() ? o.userKey + Latin(keys::kInspectionDefaults)
                                             : keys::RowsKey(o.userKey, it.key());
      ok &= hive.Set(key, Latin(keys::kRows), it.value());
    }
  }
  if (!ok)
    return Fail(error, QStringLiteral("The registry hive cannot hold the user key \"%1\".").arg(o.userKey));
  // Nothing is opened on disk when an entry failed, so a refused hive leaves any earlier registry
  // file as it was.
  return WriteFile(inst.registryFile, hive.Bytes(), error);
}

// With no program named there is no information file, and that counts as success.
bool WriteProgramInformationFile(const Installation& inst, const InstallationOptions& o, QString* error) {
  if (inst.programInformationFile.isEmpty()) return true;
  // Creates the Parts folder, which LayOutInstallation does not make itself.
  if (!QDir().mkpath(QFileInfo(inst.programInformationFile).absolutePath())) {
    return Fail(error, QStringLiteral("Cannot create the folder of %1.").arg(inst.programInformationFile));
  }
  // A local copy, so the lookups below read from a map of this function's own.
  QMap<QString, QMap<QString, QString>> sections = o.programEntries;
  // The three standard sections always come first and are written even when empty. Sections the
  // options add follow in the map's sorted key order, and a name that matches a standard one apart
  // from letter case is not listed a second time.
  QStringList order{Latin(keys::kMeasureWizardSection), Latin(keys::kLastSeqUsedSection),
                    Latin(keys::kSupportFunctionsSection)};
  for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
    if (!order.contains(it.key(), Qt::CaseInsensitive)) order << it.key();
  }
  // Lines end in CR LF, and the first line is a comment that names the program.
  QByteArray text = "; Program information file of the part program " + o.programName.toUtf8() + "\r\n";
  for (const QString& section : order) {
    text += "\r\n[" + section.toUtf8() + "]\r\n";
    // value() gives an empty map for a section the options left unfilled, so that section is
    // written as a bare header.
    const QMap<QString, QString> entries = sections.value(section);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
      text += it.key().toUtf8() + '=' + it.value().toUtf8() + "\r\n";
    }
  }
  return WriteFile(inst.programInformationFile, text, error);
}

// Copies into Bin every file of the program folder whose name fits the pattern, stopping at the
// first failed copy; finding no such file is an error of its own.
bool CopyStringTables(const Installation& inst, const QString& programFolder, QString* error) {
  // Named as the string resources name them: language code, block number,
  // ".DLL" (ENU119000.DLL).
  static const QRegularExpression tableName(QStringLiteral("^[A-Z]{3}[0-9]{5,}\\.DLL$"));
  const QDir from(programFolder);
  int copied = 0;
  // Only plain files are listed, sorted by name, so the copy order is the same on every run.
  for (const QString& name : from.entryList(QDir::Files, QDir::Name)) {
    // The match is case-sensitive: "enu119000.dll" is skipped, as is any name with fewer than five
    // digits.
    if (!tableName.match(name).hasMatch()) continue;
    if (!CopyFile(from.filePath(name), QDir(inst.binFolder).filePath(name), error)) return false;
    ++copied;
  }
  // An empty or wrong program folder is reported here instead of producing an installation without
  // tables.
  if (copied == 0) return Fail(error, QStringLiteral("No string tables in %1.").arg(programFolder));
  return true;
}

// The file name comes from SharedLibraryFileName. A missing source is reported before anything is
// written.
bool CopyGraphicsLibrary(const Installation& inst, const QString& programFolder, QString* error) {
  const QString name = SharedLibraryFileName(Latin(kReportGraphicsLibraryName));
  const QString from = QDir(programFolder).filePath(name);
  if (!QFileInfo::exists(from))
    return Fail(error, QStringLiteral("The report graphics library %1 is missing.").arg(from));
  const QString to = QDir(inst.binFolder).filePath(name);
  if (!CopyFile(from, to, error)) return false;
  // CopyFile makes the target fresh, so the source's permissions, execute bits included, are
  // carried over here; the result of setting them is not checked.
  QFile::setPermissions(to, QFile::permissions(from));
  return true;
}

// The class library and the registry that names it. The context server
// lives in the host's process, so an agent in another process reaches it on
// the bus.
bool WriteClassRegistry(const Installation& inst, const QString& programFolder, QString* error) {
  // The same copy as for the graphics library, followed by a class registry written beside the
  // library.
  const QString name = QString::fromLatin1(kClassLibraryFileName);
  const QString from = QDir(programFolder).filePath(name);
  if (!QFileInfo::exists(from)) return Fail(error, QStringLiteral("The class library %1 is missing.").arg(from));
  const QString to = QDir(inst.binFolder).filePath(name);
  if (!CopyFile(from, to, error)) return false;
  QFile::setPermissions(to, QFile::permissions(from));
  // The multi-argument arg() fills the placeholders in numeric order: %1 the core data ProgID, %2
  // the library name (used twice), %3 the feature library ProgID, %4 the context server ProgID, %5
  // the section name, %6 the bus marker. So both library classes load from this folder and the
  // context server is marked as served on the bus. Unlike the information file, these lines end in
  // a bare LF.
  const QByteArray registry = QStringLiteral(
                                  "; Classes of this host for agents that run as programs of their own: a\n"
                                  "; class library in this folder, or \"bus\" for a class the host serves on\n"
                                  "; the session bus.\n"
                                  "[%5]\n"
                                  "%1=%2\n"
                                  "%3=%2\n"
                                  "%4=%6\n")
                                  .arg(QLatin1String(kCoreDataProgId), name, QLatin1String(kFeatureLibraryProgId),
                                       QLatin1String(kContextServerProgId), QLatin1String(bus::kClassRegistrySection),
                                       QLatin1String(bus::kServedOnBus))
                                  .toUtf8();
  // The registry file goes into Bin, next to the library it names.
  return WriteFile(QDir(inst.binFolder).filePath(QString::fromLatin1(bus::kClassRegistryFile)), registry, error);
}

// Title and text for each language. HelpFileHtml decodes them with fromUtf8, so the umlauts of the
// German texts depend on the source being UTF-8.
struct HelpTopic {
  int id;
  const char* english[2];  // title, text
  const char* german[2];
};

// One section per topic the agent's windows ask for.
constexpr HelpTopic kHelpTopics[] = {
    {3007,
     {"Measuring mode and feature type",
      "Choose manual mode to guide the probe yourself, or automatic mode to let the machine move. Then "
      "choose a bolt "
      "circle or a rectangular pattern."},
     {"Messmodus und Elementtyp",
      "Wählen Sie den manuellen Modus, um den Taster selbst zu führen, oder den automatischen Modus, in dem "
      "die "
      "Maschine verfährt. Wählen Sie dann Lochkreis oder Rechteckmuster."}},
    {3009,
     {"Working plane", "Choose the plane in which the holes are measured: XY, YZ or ZX."},
     {"Arbeitsebene", "Wählen Sie die Ebene, in der die Bohrungen gemessen werden: XY, YZ oder ZX."}},
    {3002,
     {"Bolt circle parameters",
      "Enter the number of points per circle, the number of circles, the polar angle of the first circle and "
      "the angle "
      "between circles (0 spaces them evenly)."},
     {"Lochkreisparameter",
      "Geben Sie die Punkte je Kreis, die Anzahl der Kreise, den Polarwinkel des ersten Kreises und den "
      "Winkel zwischen "
      "den Kreisen ein (0 verteilt sie gleichmäßig)."}},
    {3001,
     {"Nominal of the pattern",
      "Enter the diameter of the pattern circle and the coordinates of its centre."},
     {"Sollwert des Musters",
      "Geben Sie den Durchmesser des Lochkreises und die Koordinaten seines Mittelpunkts ein."}},
    {3003,
     {"Circles of the bolt circle", "Enter the nominal diameter of the circles and their tolerances."},
     {"Kreise des Lochkreises", "Geben Sie den Solldurchmesser der Kreise und ihre Toleranzen ein."}},
    {3008,
     {"Rectangular pattern parameters",
      "Enter the points per circle, the number of holes along each axis and their spacing."},
     {"Rechteckmusterparameter",
      "Geben Sie die Punkte je Kreis, die Anzahl der Bohrungen je Achse und ihren Abstand ein."}},
    {3006,
     {"Measuring order",
      "Choose whether the holes are measured by rows or by columns, and how the probe returns."},
     {"Messreihenfolge",
      "Wählen Sie, ob die Bohrungen zeilen- oder spaltenweise gemessen werden und wie der Taster "
      "zurückfährt."}},
    {3004,
     {"Circles of the rectangular pattern",
      "Enter the nominal diameter of the circles and their tolerances."},
     {"Kreise des Rechteckmusters", "Geben Sie den Solldurchmesser der Kreise und ihre Toleranzen ein."}},
    {12000,
     {"Inspection report",
      "Name the feature, choose the headings, rows, columns and graph of the report, and correct nominals "
      "and "
      "tolerances on the second tab. OK writes the report; Repeat writes it and measures the next pattern."},
     {"Prüfbericht",
      "Benennen Sie das Element, wählen Sie Kopfzeilen, Zeilen, Spalten und Grafik des Berichts, und "
      "korrigieren Sie "
      "Sollwerte und Toleranzen auf der zweiten Registerkarte. OK schreibt den Bericht; Wiederholen schreibt "
      "ihn und "
      "misst das nächste Muster."}},
};

// Writes one page for each of the codes ENU and DEU, named code + "QV.chm"; whatever the
// extension, the content is the UTF-8 HTML from HelpFileHtml.
bool WriteHelpFiles(const Installation& inst, QString* error) {
  for (const char* code : {"ENU", "DEU"}) {
    const QString path = QDir(inst.binFolder).filePath(Latin(code) + QStringLiteral("QV.chm"));
    if (!WriteFile(path, HelpFileHtml(Latin(code)).toUtf8(), error)) return false;
  }
  return true;
}

}  // namespace

// Only the program information file and the user key come from the installation; an empty
// information file path is passed on unchanged.
ContextSettings Installation::MakeContextSettings() const {
  ContextSettings settings;
  settings.programInformationFile = programInformationFile;
  settings.userKey = userKey;
  return settings;
}

// Sixteen entries. QMap keeps them sorted, so the empty word comes first when WriteRegistry walks
// the merged map.
QMap<QString, QString> DefaultRowLists() {
  return {
      {QString(), QStringLiteral("1,2,3")},
      {QStringLiteral("Point"), QStringLiteral("1,2,3")},
      {QStringLiteral("Plane"), QStringLiteral("3,I,J,K,FM")},
      {QStringLiteral("Line"), QStringLiteral("1,2,AN,FM")},
      {QStringLiteral("Circle"), QStringLiteral("1,2,DI,PS")},
      {QStringLiteral("Sphere"), QStringLiteral("1,2,3,DI")},
      {QStringLiteral("Cylinder"), QStringLiteral("1,2,DI,I,J,K")},
      {QStringLiteral("Cone"), QStringLiteral("1,2,AN,I,J,K")},
      {QStringLiteral("Ellipse"), QStringLiteral("1,2,DI,MR")},
      {QStringLiteral("Distance"), QStringLiteral("DS")},
      {QStringLiteral("Width"), QStringLiteral("DS")},
      {QStringLiteral("Cparlnf"), QStringLiteral("FM")},
      {QStringLiteral("Cparlnr"), QStringLiteral("FM")},
      {QStringLiteral("Angle"), QStringLiteral("AN")},
      {QStringLiteral("Parallelism"), QStringLiteral("PA")},
      {QStringLiteral("Perpendicularity"), QStringLiteral("PE")},
  };
}

// Files already in the folder are overwritten one by one, never cleared first, so files the
// options no longer ask for stay.
std::optional<Installation> LayOutInstallation(const QString& folder, const InstallationOptions& options,
                                               QString* error) {
  Installation inst;
  // A relative folder is made absolute and cleaned, so the stored paths have no "." or ".." parts
  // and no trailing slash.
  inst.folder = QDir::cleanPath(QDir(folder).absolutePath());
  inst.binFolder = inst.folder + QStringLiteral("/Bin");
  inst.registryFile = inst.folder + QStringLiteral("/registry.reg");
  inst.userKey = options.userKey;
  // The path is set only when a program is named; WriteProgramInformationFile does nothing when
  // the path is empty.
  if (!options.programName.isEmpty()) {
    inst.programInformationFile =
        inst.folder + QStringLiteral("/Parts/") + options.programName + QStringLiteral(".ini");
  }
  // mkpath creates the installation folder as well as Bin, and every later writer relies on Bin
  // existing.
  if (!QDir().mkpath(inst.binFolder)) {
    Fail(error, QStringLiteral("Cannot create %1.").arg(inst.binFolder));
    return std::nullopt;
  }
  const QString programFolder =
      options.programFolder.isEmpty() ? sys::ProgramFolder() : options.programFolder;
  // The short-circuit chain fixes the order and stops at the first failure. Files written before
  // that step stay in place, and the error text is the failing step's own. An option that is
  // switched off skips its step without touching the disk.
  if (!WriteRegistry(inst, options, error) || !WriteProgramInformationFile(inst, options, error) ||
      (options.copyStringTables && !CopyStringTables(inst, programFolder, error)) ||
      (options.copyGraphicsLibrary && !CopyGraphicsLibrary(inst, programFolder, error)) ||
      (options.writeHelpFiles && !WriteHelpFiles(inst, error)) ||
      (options.withClassRegistry && !WriteClassRegistry(inst, programFolder, error))) {
    return std::nullopt;
  }
  return inst;
}

// Any code other than "DEU" gives the English page. Topics appear in table order, not id order.
QString HelpFileHtml(const QString& languageCode) {
  const bool german = languageCode == QLatin1String("DEU");
  QString html =
      QStringLiteral(
          "<!DOCTYPE html>\n<html lang=\"%1\">\n<head><meta "
          "charset=\"utf-8\"><title>%2</title></head>\n<body>\n")
          .arg(german ? QStringLiteral("de") : QStringLiteral("en"),
               german ? QStringLiteral("Lochmuster messen") : QStringLiteral("Measuring bolt patterns"));
  for (const HelpTopic& t : kHelpTopics) {
    // Points at the chosen language's pair: index 0 is the title, index 1 the text.
    const char* const* text = german ? t.german : t.english;
    // arg(t.id) runs first and takes %1 with the number; the two-string arg then fills %2 and %3.
    html += QStringLiteral("<section id=\"topic-%1\">\n<h2>%2</h2>\n<p>%3</p>\n</section>\n")
                .arg(t.id)
                .arg(QString::fromUtf8(text[0]), QString::fromUtf8(text[1]));
  }
  return html + QStringLiteral("</body>\n</html>\n");
}

}  // namespace corvimo::host
