#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "host/context.h"

// A host installation laid out in a folder, as the host's setup would leave
// it: everything the agent reads from the host besides its objects.
//
//   <folder>/registry.reg       the registry hive (point CORVIMO_REGISTRY at it)
//   <folder>/Bin/               string tables (ENU110000.DLL ...), the report
//                               graphics library (Plenwick.so), help files
//                               (ENUQV.chm, DEUQV.chm: HTML)
//   <folder>/Parts/<program>.ini  the part program's information file
//   <folder>/Bin/Classes.ini    the class registry an agent in its own
//                               process creates the host's classes from:
//                               the core data and the feature command library
//                               from Bin/CorvimoHostClasses.so, the context
//                               server ("Halvory.Application") on the bus
//
// The hive holds, under HKEY_LOCAL_MACHINE\SOFTWARE\Tarnwick: "Common"
// (DefaultLanguage, InstallDirectory), "Common\ISData" (recent identification
// texts MRU00 ...), "Quorivant\Settings" (InstallDirectory), and below the
// operator's user key "\InspectionDefaults" the report defaults: "Headings"
// (the seven heading flags), "Columns" (Bilateral, Limit) and a "Rows" list
// for every feature type word ("Circle" is the one a bolt circle uses).
namespace corvimo::host {

struct InstallationOptions {
  // The operator's settings key, relative to the settings root.
  QString userKey = QStringLiteral("Quorivant\\Users\\Operator");
  // "Common\DefaultLanguage": the language when the host gives 0; empty
  // leaves the value out (the agent then takes 1033).
  QString defaultLanguage = QStringLiteral("1033");
  // The part program; its information file is Parts/<name>.ini. Empty: the
  // host has no program information file.
  QString programName = QStringLiteral("Flange");
  // Entries written into the information file, section -> key -> value,
  // besides the empty sections MeasureWizard, LastSeqUsed and
  // SupportFunctions. {"MeasureWizard", {{"Mode", "1"}}} selects automatic
  // mode, {"LastSeqUsed", {{"MeasureCircle", "4"}}} continues numbering.
  QMap<QString, QMap<QString, QString>> programEntries;

  // Report heading flags, as SetBoolean writes them.
  bool featureName = true;
  bool featureType = true;
  bool sequenceNumber = true;
  bool identification = false;
  bool displayValues = true;
  bool columnTitles = true;
  bool featureGraph = true;
  QString bilateralColumns = QStringLiteral("A,N,P,M,D,O");
  QString limitColumns = QStringLiteral("A,N,P,M,D,O");
  // Row lists by feature type word ("1", "2", "3" stand for the axes of the
  // working plane). Entries given here replace the defaults of those words.
  QMap<QString, QString> rows;
  // Recent identification texts, newest first.
  QStringList recentIdentifications;

  // Leave parts out, for tests of an incomplete installation.
  bool withQuorivantSettings = true;
  bool withInspectionDefaults = true;
  bool copyStringTables = true;
  bool copyGraphicsLibrary = true;
  bool writeHelpFiles = true;
  // The class library with the core data and the feature command library
  // (CorvimoHostClasses.so) and the class registry Bin/Classes.ini that names
  // it, for an agent that runs as its own process.
  bool withClassRegistry = true;

  // Where the build put the string tables and the graphics library; empty
  // takes the program folder (sys::ProgramFolder).
  QString programFolder;
};

inline constexpr char kClassLibraryFileName[] = "CorvimoHostClasses.so";

struct Installation {
  QString folder;                  // file-system path, no trailing "/"
  QString binFolder;               // folder + "/Bin"
  QString registryFile;            // folder + "/registry.reg"
  QString programInformationFile;  // empty when the options named no program
  QString userKey;

  // Context settings that point at this installation: program information
  // file and user key; everything else at its default.
  ContextSettings MakeContextSettings() const;
};

// The row lists a fresh installation has, by feature type word; the empty
// word is the list of the "InspectionDefaults" key itself.
QMap<QString, QString> DefaultRowLists();

// Lays out an installation in folder (created when missing). Files already
// there are replaced. None, with the reason in `error`, when a file cannot be
// written or the program folder lacks the string tables or the graphics
// library that the options ask to copy.
std::optional<Installation> LayOutInstallation(const QString& folder, const InstallationOptions& options = {},
                                               QString* error = nullptr);

// The help file of a language code ("ENU", "DEU") as the host ships it: one
// HTML page with a section per help topic (the wizard's pages 3001 to 3009
// and the report's 12000), each with the anchor "topic-<id>".
QString HelpFileHtml(const QString& languageCode);

}  // namespace corvimo::host
