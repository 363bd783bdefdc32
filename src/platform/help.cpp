/*
 * Maps a language id to its three-letter code, finds the help file for that language and opens one
 * topic of it. FindHelpFile records the path it finds in a function-local static. IsHtmlHelp,
 * ShowHelpTopic and the accessors read that path, and SetCurrentHelpFile writes it directly.
 * Classic files go to their viewer with the topic id. HTML files first become a single-topic page
 * through WriteHelpTopicPage, then go to the viewer the user named or to the desktop opener, which
 * tests can replace.
 */
#include "platform/help.h"

#include <array>
#include <exception>
#include <utility>

#include "platform/help_pages.h"
#include "platform/path_utils.h"
#include "platform/settings.h"
#include "sys/help_viewer.h"
#include "sys/paths.h"
#include "sys/program_folder.h"

namespace corvimo::platform {
namespace {

struct LanguageEntry {
  std::int32_t id;
  const char* code;
};

// The search is linear and the first matching id wins. An id not listed, 1033 among them, falls to
// "ENU" in GetLanguageCode.
constexpr std::array kLanguages = {
    LanguageEntry{1028, "CHT"}, LanguageEntry{1030, "DAN"}, LanguageEntry{1031, "DEU"},
    LanguageEntry{1034, "ESP"}, LanguageEntry{1036, "FRA"}, LanguageEntry{1040, "ITA"},
    LanguageEntry{1041, "JPN"}, LanguageEntry{1042, "KOR"}, LanguageEntry{1043, "NLD"},
    LanguageEntry{1044, "NOR"}, LanguageEntry{1046, "PTB"}, LanguageEntry{1053, "SVE"},
    LanguageEntry{2052, "CHS"}, LanguageEntry{2055, "DES"}, LanguageEntry{-1, "PIG"},
    LanguageEntry{2057, "ENG"}, LanguageEntry{2058, "ESM"}, LanguageEntry{2060, "FRB"},
    LanguageEntry{2064, "ITS"}, LanguageEntry{2067, "NLB"}, LanguageEntry{2068, "NON"},
    LanguageEntry{2070, "PTG"}, LanguageEntry{3079, "DEA"}, LanguageEntry{3081, "ENA"},
    LanguageEntry{3082, "ESN"}, LanguageEntry{3084, "FRC"}, LanguageEntry{4105, "ENC"},
    LanguageEntry{4108, "FRS"}, LanguageEntry{5129, "ENZ"}, LanguageEntry{6153, "ENI"},
};

// This one path is shared by every function in this file and starts empty.
QString& HelpFile() {
  static QString file;
  return file;
}

HelpOpener& Opener() {
  static HelpOpener opener;
  return opener;
}

bool OpenWithDesktop(const QUrl& address) {
  // An opener set by a test takes the URL itself; otherwise the desktop handler gets its string
  // form.
  if (Opener()) return Opener()(address);
  return sys::OpenWithDesktopHandler(address.toString());
}

}  // namespace

QString GetLanguageCode(std::int32_t languageId) {
  for (const LanguageEntry& entry : kLanguages) {
    if (entry.id == languageId) return QString::fromLatin1(entry.code);
  }
  return QStringLiteral("ENU");
}

bool FindHelpFile(std::int32_t languageId, const QString& base) {
  const QString code = GetLanguageCode(languageId);
  const QString english = QStringLiteral("ENU");
  // The bin folder comes from the registry and is asked for at its turn, so
  // a missing install key ends the search exactly there.
  enum Folder { Program, Bin };
  struct Candidate {
    Folder folder;
    // These are references to code and english, which outlive the loop that reads them.
    const QString& language;
    const char* extension;
  };
  // For 1031 and a base of "QV", the order is DEUQV.chm in the program folder, then in the bin
  // folder, then ENUQV.chm in both. The same four are then tried with ".hlp".
  const Candidate candidates[] = {
      {Program, code, ".chm"}, {Bin, code, ".chm"}, {Program, english, ".chm"}, {Bin, english, ".chm"},
      {Program, code, ".hlp"}, {Bin, code, ".hlp"}, {Program, english, ".hlp"}, {Bin, english, ".hlp"},
  };
  try {
    for (const Candidate& c : candidates) {
      // GetBinDirectory is called only when a Bin candidate is reached.
      const QString folder = c.folder == Program ? sys::ProgramFolder() : GetBinDirectory();
      const QString path = JoinPath(folder, c.language + base + QString::fromLatin1(c.extension));
      if (FileExists(path)) {
        HelpFile() = path;
        return true;
      }
    }
  } catch (const std::exception&) {
    // A failing folder lookup ends the search here and leaves the current file unchanged.
    return false;
  }
  return false;
}

// An empty or short name never matches.
bool IsHtmlHelp() { return HelpFile().right(4).toUpper() == QLatin1String(".CHM"); }

long ShowHelpTopic(QWidget* /*owner*/, std::int32_t topicId) {
  const QString& file = HelpFile();
  if (file.isEmpty()) return 0;
  const QString path = sys::ToNativePath(file);
  if (!IsHtmlHelp()) return sys::LaunchHelpViewer(sys::HelpFormat::Classic, path, topicId) ? 1 : 0;
  QString error;
  // The native path is read, and the page is written under the user's cache.
  const QString page = WriteHelpTopicPage(path, topicId, &error);
  if (page.isEmpty()) {
    // The operator is told that help did not open; the log says why.
    qWarning("help topic %d not opened: %s", static_cast<int>(topicId), qUtf8Printable(error));
    return 0;
  }
  const QUrl address = QUrl::fromLocalFile(page);
  // A viewer the user named comes first; the desktop's handler otherwise.
  if (!sys::HelpViewerProgram(sys::HelpFormat::Html).isEmpty())
    return sys::LaunchHelpViewerAt(sys::HelpFormat::Html, address.toString()) ? 1 : 0;
  return OpenWithDesktop(address) ? 1 : 0;
}

// The previous opener is returned, so a test can put it back.
HelpOpener SetHelpOpenerForTesting(HelpOpener opener) { return std::exchange(Opener(), std::move(opener)); }

QString CurrentHelpFile() { return HelpFile(); }

// This is the same text as CurrentHelpFile, converted to the file system's form.
QString CurrentHelpFilePath() { return sys::ToNativePath(HelpFile()); }

void SetCurrentHelpFile(const QString& path) { HelpFile() = path; }

}  // namespace corvimo::platform
