/*
 * Tests the help functions of platform/help.h. These cover how language ids map to three-letter
 * codes and the order in which candidate help files are searched for. The search runs across the
 * program folder and the Bin folder of the install directory read from the registry. The tests
 * also cover how ShowHelpTopic hands classic and HTML help to a viewer. The HelpTest fixture
 * points the program folder and registry at a temporary tree and clears the current help file. It
 * also swaps process starting for a recorder, so tests inspect started_ instead of launching
 * anything, and TearDown resets these hooks for later tests.
 */
#include "platform/help.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "support/failing_files.h"
#include "support/help_opener.h"
#include "support/scoped_environment.h"
#include "support/scoped_registry.h"
#include "sys/help_viewer.h"
#include "sys/program_folder.h"

using corvimo::platform::CurrentHelpFile;
using corvimo::platform::FindHelpFile;
using corvimo::platform::GetLanguageCode;
using corvimo::platform::IsHtmlHelp;
using corvimo::platform::SetCurrentHelpFile;
using corvimo::platform::ShowHelpTopic;
using corvimo::test::ScopedEnvironmentVariable;
using corvimo::test::ScopedRegistry;

TEST(LanguageCode, EveryIdOfTheTableAndEnglishForTheRest) {
  const std::vector<std::pair<std::int32_t, const char*>> table = {
      {1028, "CHT"}, {1030, "DAN"}, {1031, "DEU"}, {1034, "ESP"}, {1036, "FRA"}, {1040, "ITA"}, {1041, "JPN"},
      {1042, "KOR"}, {1043, "NLD"}, {1044, "NOR"}, {1046, "PTB"}, {1053, "SVE"}, {2052, "CHS"}, {2055, "DES"},
      {-1, "PIG"},   {2057, "ENG"}, {2058, "ESM"}, {2060, "FRB"}, {2064, "ITS"}, {2067, "NLB"}, {2068, "NON"},
      {2070, "PTG"}, {3079, "DEA"}, {3081, "ENA"}, {3082, "ESN"}, {3084, "FRC"}, {4105, "ENC"}, {4108, "FRS"},
      {5129, "ENZ"}, {6153, "ENI"}, {1033, "ENU"}, {0, "ENU"},    {1049, "ENU"}, {-2, "ENU"},
  };
  // Every id absent from the table (0, 1049, -2) must give ENU, as 1033 does; streaming the id
  // names the failing row.
  for (const auto& [id, code] : table) EXPECT_EQ(GetLanguageCode(id), QString::fromLatin1(code)) << id;
}

namespace {

// A program folder and an install folder with its Bin, the registry pointing
// at the install folder, and a viewer stand-in that records what it is asked
// to start.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders are created before the program folder and registry are pointed at them.
    program_ = dir_.filePath(QStringLiteral("program"));
    bin_ = dir_.filePath(QStringLiteral("host/Bin"));
    QDir().mkpath(program_);
    QDir().mkpath(bin_);
    corvimo::sys::SetProgramFolderForTesting(program_);
    // InstallDirectory names dir_/host, so the second search location is host/Bin inside the
    // temporary folder.
    registry_.Write(
        QStringLiteral(
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Quorivant\\Settings]\n\"InstallDirectory\"=\"") +
        dir_.filePath(QStringLiteral("host")) + QStringLiteral("\""));
    // Cleared so a help file chosen by an earlier test cannot count as found here.
    SetCurrentHelpFile(QString());
    // The recorder stores the program followed by its arguments and reports success; it captures
    // this, so TearDown removes it before the fixture is destroyed.
    corvimo::sys::SetHelpProcessStarterForTesting([this](const QString& program, const QStringList& args) {
      started_.push_back(QStringList{program} + args);
      return true;
    });
  }
  void TearDown() override {
    corvimo::sys::SetProgramFolderForTesting(QString());
    corvimo::sys::SetHelpProcessStarterForTesting({});
    SetCurrentHelpFile(QString());
  }

  static void Touch(const QString& path) {
    QFile file(path);
    // An ASSERT in a void helper returns only from Touch; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  }

  QTemporaryDir dir_;
  ScopedRegistry registry_;
  // A viewer per format and no common one; the variables are put back as
  // they were when the test ends.
  ScopedEnvironmentVariable chmViewer_{"CORVIMO_CHM_VIEWER", "chm-viewer"};
  ScopedEnvironmentVariable hlpViewer_{"CORVIMO_HLP_VIEWER", "hlp-viewer"};
  // nullopt unsets the common variable, so only the per-format viewers apply.
  ScopedEnvironmentVariable commonViewer_{"CORVIMO_HELP_VIEWER", std::nullopt};
  QString program_;
  QString bin_;
  std::vector<QStringList> started_;
};

}  // namespace

TEST_F(HelpTest, TheCandidatesAreTriedInOrder) {
  struct Case {
    const char* name;
    std::vector<QString> files;  // "P/..." in the program folder, "B/..." in Bin
    const char* found;           // nullptr: none
  };
  // With id 1031 (DEU in the table) the cases imply this order: DEU chm in the program folder, DEU
  // chm in Bin, ENU chm in the program folder, ENU chm in Bin, then the same four for hlp. Any chm
  // beats any hlp; FRA and a name without a code are never candidates.
  const Case cases[] = {
      {"English chm in the program folder only", {"P/ENUQV.chm"}, "P/ENUQV.chm"},
      {"the language's chm in Bin beats English in the program folder",
       {"P/ENUQV.chm", "B/DEUQV.chm"},
       "B/DEUQV.chm"},
      {"the program folder comes first", {"P/DEUQV.chm", "B/DEUQV.chm"}, "P/DEUQV.chm"},
      {"any chm beats the language's hlp", {"P/DEUQV.hlp", "B/ENUQV.chm"}, "B/ENUQV.chm"},
      {"hlp in the program folder", {"P/DEUQV.hlp", "B/DEUQV.hlp"}, "P/DEUQV.hlp"},
      {"English hlp in Bin, last", {"B/ENUQV.hlp"}, "B/ENUQV.hlp"},
      {"nothing there", {"P/FRAQV.chm", "B/QV.chm"}, nullptr},
  };
  for (const Case& c : cases) {
    // Both folders are emptied for each case so files of the case before do not count.
    QDir(program_).removeRecursively();
    QDir(bin_).removeRecursively();
    QDir().mkpath(program_);
    QDir().mkpath(bin_);
    for (const QString& f : c.files) Touch((f.startsWith(u'P') ? program_ : bin_) + f.mid(1));
    // A known previous value shows that a failed search leaves the current file as it was.
    SetCurrentHelpFile(QStringLiteral("previous.hlp"));
    const bool found = FindHelpFile(1031, QStringLiteral("QV"));
    EXPECT_EQ(found, c.found != nullptr) << c.name;
    if (c.found == nullptr) {
      EXPECT_EQ(CurrentHelpFile(), QStringLiteral("previous.hlp")) << c.name;
    } else {
      const QString expected = (c.found[0] == 'P' ? program_ : bin_) + QString::fromLatin1(c.found + 1);
      // Backslashes are turned into slashes so the comparison holds whichever separator
      // CurrentHelpFile uses.
      EXPECT_EQ(QDir::fromNativeSeparators(CurrentHelpFile().replace(u'\\', u'/')), expected) << c.name;
    }
  }
}

TEST_F(HelpTest, AMissingInstallKeyEndsTheSearchAtTheBinFolder) {
  // The key now lacks InstallDirectory. The search ends where the first Bin candidate would be
  // tried, so candidate 3 is never reached and the current file stays empty, as SetUp left it.
  registry_.Write(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Common]"));
  Touch(program_ + QStringLiteral("/ENUQV.chm"));  // candidate 3, after the first Bin candidate
  EXPECT_FALSE(FindHelpFile(1031, QStringLiteral("QV")));
  EXPECT_EQ(CurrentHelpFile(), QString());
  Touch(program_ + QStringLiteral("/DEUQV.chm"));  // candidate 1 is still found
  EXPECT_TRUE(FindHelpFile(1031, QStringLiteral("QV")));
}

TEST_F(HelpTest, AClassicHelpFileGoesToItsViewerWithTheTopic) {
  // With no current help file, 0 is returned and no viewer is started.
  EXPECT_EQ(ShowHelpTopic(nullptr, 12000), 0);  // no help file yet: nothing shown
  EXPECT_TRUE(started_.empty());

  Touch(program_ + QStringLiteral("/ENUQV.hlp"));
  ASSERT_TRUE(FindHelpFile(1033, QStringLiteral("QV")));
  EXPECT_FALSE(IsHtmlHelp());
  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 1);
  ASSERT_EQ(started_.size(), 1u);
  // The classic viewer gets the file path and the topic as decimal text.
  EXPECT_EQ(started_[0], (QStringList{"hlp-viewer", program_ + QStringLiteral("/ENUQV.hlp"), "7"}));

  // The extension is matched without regard to case, and other characters in the name do not
  // matter.
  for (const char* name : {"Help.chm", "Help.CHM", "Help.cHm", "x\\y;rm -rf ~.chm"}) {
    SetCurrentHelpFile(QString::fromUtf8(name));
    EXPECT_TRUE(IsHtmlHelp()) << name;
  }
  // With the hlp viewer unset there is no fallback, so 0 is returned.
  hlpViewer_.Set(std::nullopt);
  SetCurrentHelpFile(program_ + QStringLiteral("/ENUQV.hlp"));
  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 0) << "no viewer: nothing on this system reads classic help";
}

// An HTML help file opens at the topic's own page: a named viewer gets its
// address, else the desktop's opener does; a topic the file lacks opens the
// whole file, and when nothing takes the page the caller hears so.
TEST_F(HelpTest, AnHtmlTopicOpensAsAPageOfItsOwn) {
  const QString help = program_ + QStringLiteral("/ENUQV.chm");
  QFile file(help);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The .chm file holds HTML with one section per topic, id "topic-N"; topic 7 carries non-ASCII
  // text to check that UTF-8 comes through.
  file.write(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta "
      "charset=\"utf-8\"><title>Help</title></head>\n<body>\n"
      "<section id=\"topic-7\">\n<h2>Seven</h2>\n<p>Gr\xc3\xbc\xc3\x9f"
      "e</p>\n</section>\n"
      "<section id=\"topic-8\">\n<h2>Eight</h2>\n</section>\n</body>\n</html>\n");
  file.close();
  ASSERT_TRUE(FindHelpFile(1033, QStringLiteral("QV")));
  // Returns the text of the page behind a file URL, or empty if it cannot be read.
  auto pageOf = [](const QUrl& address) {
    QFile page(address.toLocalFile());
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
  };

  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 1);
  ASSERT_EQ(started_.size(), 1u);
  ASSERT_EQ(started_[0].size(), 2) << "the viewer gets the page, nothing else";
  EXPECT_EQ(started_[0][0], "chm-viewer");
  const QUrl address(started_[0][1]);
  // Each topic page is written under XDG_CACHE_HOME as corvimo/help/<help file's base
  // name>/<topic>.html.
  EXPECT_EQ(
      address.toLocalFile(),
      QDir(qEnvironmentVariable("XDG_CACHE_HOME")).filePath(QStringLiteral("corvimo/help/ENUQV/7.html")));
  const QString page = pageOf(address);
  // The page is a whole document that holds topic 7's section and not topic 8's.
  EXPECT_TRUE(page.startsWith(QLatin1String("<!DOCTYPE html>"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("<h2>Seven</h2>\n<p>Grüße</p>"))) << page.toStdString();
  EXPECT_FALSE(page.contains(QLatin1String("Eight"))) << page.toStdString();
  EXPECT_TRUE(page.trimmed().endsWith(QLatin1String("</html>")));

  // With no chm viewer set, the test expects the address to reach the opener built next and no
  // process to start.
  chmViewer_.Set(std::nullopt);
  corvimo::test::RecordingHelpOpener opener;
  EXPECT_EQ(ShowHelpTopic(nullptr, 8), 1);
  EXPECT_EQ(started_.size(), 1u) << "no viewer started";
  ASSERT_EQ(opener.Addresses().size(), 1u);
  EXPECT_TRUE(opener.Addresses()[0].toLocalFile().endsWith(QLatin1String("/ENUQV/8.html")));
  EXPECT_TRUE(pageOf(opener.Addresses()[0]).contains(QLatin1String("Eight")));

  // Topic 99 has no section, so the page written holds the whole file.
  EXPECT_EQ(ShowHelpTopic(nullptr, 99), 1);
  const QString whole = pageOf(opener.Addresses().back());
  EXPECT_TRUE(whole.contains(QLatin1String("Seven")) && whole.contains(QLatin1String("Eight")));

  // With nothing built from false, the test expects ShowHelpTopic to report 0.
  corvimo::test::RecordingHelpOpener nothing(false);
  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 0);
  SetCurrentHelpFile(program_ + QStringLiteral("/gone.chm"));
  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 0) << "a help file that can't be read";
}

// Someone else's folder where the pages go is not written into: the
// browser would show what they put there.
TEST_F(HelpTest, PagesAreWrittenOnlyIntoAFolderOfTheUsersOwn) {
  Touch(program_ + QStringLiteral("/ENUQV.chm"));
  ASSERT_TRUE(FindHelpFile(1033, QStringLiteral("QV")));
  const QString help = QDir(qEnvironmentVariable("XDG_CACHE_HOME")).filePath(QStringLiteral("corvimo/help"));
  ASSERT_TRUE(QDir().mkpath(help));
  // A pages folder that others can write to is refused. Once the permissions are owner-only again,
  // the same call succeeds.
  QFile::setPermissions(help, QFile::permissions(help) | QFile::WriteOther);
  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 0);
  EXPECT_TRUE(started_.empty());
  QFile::setPermissions(help, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 1);
}

// A page that cannot be written whole is not opened: on a full disk the
// viewer would show an empty or cut topic as if it were the help.
TEST_F(HelpTest, APageTheDiskCannotHoldIsNotOpened) {
  QFile file(program_ + QStringLiteral("/ENUQV.chm"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "<!DOCTYPE html>\n<html>\n<body>\n<section "
      "id=\"topic-7\">\n<h2>Seven</h2>\n</section>\n</body>\n</html>\n");
  file.close();
  ASSERT_TRUE(FindHelpFile(1033, QStringLiteral("QV")));
  // Under OnAFullDisk the page cannot be written whole, so 0 is expected and no viewer may start.
  EXPECT_EQ(corvimo::test::OnAFullDisk([] { return ShowHelpTopic(nullptr, 7); }), 0);
  EXPECT_TRUE(started_.empty()) << "a viewer was started on a page that is not whole";
  EXPECT_EQ(ShowHelpTopic(nullptr, 7), 1) << "with room again the page opens";
}

// The viewers a help test sets are its own: the next test, in this program or
// after it, finds the variables as they were.
TEST(HelpTestViewers, AreThoseOfTheTestAloneAndComeBackAfterIt) {
  // The outer values differ from the fixture's: a different chm viewer, hlp unset, and a common
  // variable that is set but empty, so set-and-empty can be told apart from unset.
  ScopedEnvironmentVariable chm("CORVIMO_CHM_VIEWER", "developer-chm");
  ScopedEnvironmentVariable hlp("CORVIMO_HLP_VIEWER", std::nullopt);
  ScopedEnvironmentVariable common("CORVIMO_HELP_VIEWER", "");
  {
    // Probe builds the fixture outside gtest; TestBody must be defined to make it concrete. Run
    // calls SetUp and TearDown by hand, and the fixture's members set their variables on
    // construction and put them back when probe is destroyed at the block's end.
    struct Probe : HelpTest {
      void TestBody() override {}
      void Run() {
        SetUp();
        EXPECT_EQ(qgetenv("CORVIMO_CHM_VIEWER"), "chm-viewer");
        EXPECT_FALSE(qEnvironmentVariableIsSet("CORVIMO_HELP_VIEWER"));
        TearDown();
      }
    } probe;
    probe.Run();
  }
  // After the block each variable holds the outer value again, including the common one, which is
  // still set though empty.
  EXPECT_EQ(qgetenv("CORVIMO_CHM_VIEWER"), "developer-chm");
  EXPECT_FALSE(qEnvironmentVariableIsSet("CORVIMO_HLP_VIEWER"));
  EXPECT_TRUE(qEnvironmentVariableIsSet("CORVIMO_HELP_VIEWER"));
  EXPECT_EQ(qgetenv("CORVIMO_HELP_VIEWER"), "");
}
