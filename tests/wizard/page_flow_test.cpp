// The wizard window's pages and buttons: which page each step shows, how a
// page is filled from the agent and the feature command library, the Next,
// Back, Cancel and Help buttons, the timer that starts the job, and the
// window's layout at each size.
#include <QFile>
#include <QFontMetrics>
#include <QStringList>

#include "platform/help.h"
#include "support/caption_fit.h"
#include "support/help_opener.h"
#include "support/host_installation.h"
#include "support/message_answers.h"
#include "sys/paths.h"
#include "text/frm_message_box.h"
#include "wizard_fixture.h"

namespace corvimo::wizard::test {
namespace {

using automation::Variant;

struct PatternCase {
  const char* name;
  std::vector<std::int16_t> steps;
  std::vector<int> pages;
  std::vector<int> helpContexts;
  std::vector<const char*> headings;  // the heading shown on each page, in English
};

TEST_F(WizardTest, EachPatternKindShowsItsPagesOneAtATime) {
  const PatternCase cases[] = {
      {"bolt circle",
       {1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4},
       {3007, 3009, 3002, 3001, 3003},
       {"Select the program settings for measuring this feature.", "Select a working plane for this feature.",
        "Enter the parameters for measuring the bolt circle.",
        "Enter the nominal values of the whole bolt pattern.",
        "Enter the nominal values and tolerances of the individual circles."}},
      {"rectangular pattern",
       {1, 2, 7, 8, 9},
       {0, 1, 5, 6, 7},
       {3007, 3009, 3008, 3006, 3004},
       {"Select the program settings for measuring this feature.", "Select a working plane for this feature.",
        "Enter the parameters for measuring the rectangular pattern.",
        "Select the order in which the circles are measured.",
        "Enter the nominal values and tolerances of the individual circles."}},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    agent_ = RecordingAgent::Create();
    Open();
    EXPECT_EQ(VisiblePage(), -1) << "no page before the first PageLoad";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      Load(c.steps[i]);
      EXPECT_EQ(VisiblePage(), c.pages[i]);
      EXPECT_EQ(form_->CurrentPage(), c.pages[i]);
      EXPECT_EQ(form_->HelpContextID(), c.helpContexts[i]);
      EXPECT_EQ(Caption("lblHeading", c.pages[i]), QString::fromUtf8(c.headings[i]));
    }
    EXPECT_EQ(agent_->history, c.steps);
    // Back: the step machine loads the page before again, with what was entered.
    Load(c.steps[2]);
    EXPECT_EQ(VisiblePage(), c.pages[2]);
    EXPECT_EQ(Param(c.pages[2] == 2 ? 0 : 4)->Text(), QStringLiteral("3"));
  }
}

// The page panels only hold controls, and the pictures are shown, not drawn
// on: none of the window's picture boxes keeps an image of its own.
TEST_F(WizardTest, PicturesAndPagePanelsKeepNoDrawing) {
  Open();
  for (std::int16_t step : {1, 2, 3, 4, 5, 7, 8, 9}) Load(step);
  for (forms::Control* control : form_->Controls()) {
    if (auto* box = dynamic_cast<forms::PictureBox*>(control)) {
      EXPECT_EQ(box->DrawingBytes(), 0) << box->Name().toStdString() << "(" << box->Index() << ")";
    }
  }
}

TEST_F(WizardTest, WindowCaptionNamesThePatternKind) {
  const std::pair<std::int32_t, const char*> cases[] = {{119002, "Bolt Circle Wizard"},
                                                        {119003, "Rectangular Pattern Wizard"}};
  for (const auto& [title, caption] : cases) {
    agent_->title = title;
    Open();
    EXPECT_EQ(form_->Caption(), QString::fromLatin1(caption));
    EXPECT_EQ(Button("cmdBack")->Caption(), QStringLiteral("< &Back"));
    EXPECT_EQ(Button("cmdNext")->Caption(), QStringLiteral("&Next >"));
    EXPECT_EQ(Button("cmdCancel")->Caption(), QStringLiteral("Cancel"));
    EXPECT_EQ(Button("cmdHelp")->Caption(), QStringLiteral("&Help"));
  }
}

TEST_F(WizardTest, PatternNominalPageShowsTheAgentsValuesRoundedAndKeepsTheirDigits) {
  automation::Let(agent_->library, QStringLiteral("Diameter2"), Variant(100.0));
  agent_->x = 1.23456;
  agent_->y = -2;
  agent_->z = 3;
  agent_->SetPlane(QStringLiteral("XY"));
  Open();
  Load(4);
  EXPECT_EQ(Data(0)->Text(), QStringLiteral("100.0000"));
  EXPECT_EQ(Data(1)->Text(), QStringLiteral("1.2346"));
  EXPECT_EQ(Data(2)->Text(), QStringLiteral("-2.0000"));
  EXPECT_EQ(Data(3)->Text(), QStringLiteral("3.0000"));
  // The box shows the value at the host's resolution; the agent keeps it
  // as the host gave it.
  EXPECT_DOUBLE_EQ(agent_->x, 1.23456);
  EXPECT_TRUE(agent_->Logged(QStringLiteral("X=")).isEmpty());
  EXPECT_TRUE(Data(0)->HasFocus());
}

// In manual mode the operator is not asked for the nominal along the plane's
// normal; in automatic mode every nominal is open.
TEST_F(WizardTest, PatternNominalPageDisablesTheNormalAxisInManualMode) {
  struct Case {
    const char* plane;
    std::int16_t mode;
    int disabled;  // -1: none
  };
  const Case cases[] = {{"XY", 0, 3}, {"YZ", 0, 1}, {"ZX", 0, 2}, {"XY", 1, -1}, {"YZ", 1, -1}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plane) + " mode " + std::to_string(c.mode));
    agent_->SetPlane(QString::fromLatin1(c.plane));
    agent_->mode = c.mode;
    Load(4);
    for (int i = 0; i <= 3; ++i) {
      EXPECT_EQ(Data(i)->Enabled(), i != c.disabled) << i;
      EXPECT_EQ(Data(i)->BackColor(), i != c.disabled ? forms::kSysColorWindow : forms::kSysColorButtonFace)
          << i;
    }
  }
}

TEST_F(WizardTest, CircleTolerancePageReadsThePlanesAxesFromTheLibrary) {
  struct Case {
    const char* plane;
    const char* first;
    const char* second;
  };
  const Case cases[] = {{"XY", "X", "Y"}, {"YZ", "Y", "Z"}, {"ZX", "Z", "X"}};
  SetLibraryTolerances(agent_->library, "D", 0.02, 0.01);
  SetLibraryTolerances(agent_->library, "X", 0.1, 0.11);
  SetLibraryTolerances(agent_->library, "Y", 0.2, 0.22);
  SetLibraryTolerances(agent_->library, "Z", 0.3, 0.33);
  SetLibraryTolerances(agent_->library, "R", 0.4, 0.44);
  SetLibraryTolerances(agent_->library, "A", 0.5, 0.55);
  SetLibraryTolerances(agent_->library, "P", 0.6, 0.66);
  SetLibraryTolerances(agent_->library, "F", 0.7, 0.77);
  automation::Let(agent_->library, QStringLiteral("Diameter"), Variant(12.5));
  const std::map<QString, std::pair<QString, QString>> shown = {
      {"X", {"0.1000", "0.1100"}}, {"Y", {"0.2000", "0.2200"}}, {"Z", {"0.3000", "0.3300"}}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    agent_->SetPlane(QString::fromLatin1(c.plane));
    Load(5);
    EXPECT_EQ(Caption("lblRow", 8), QString::fromLatin1(c.first));
    EXPECT_EQ(Caption("lblRow", 7), QString::fromLatin1(c.second));
    EXPECT_EQ(Data(4)->Text(), QStringLiteral("12.5000"));
    EXPECT_EQ(Data(5)->Text(), QStringLiteral("0.0200"));
    EXPECT_EQ(Data(6)->Text(), QStringLiteral("0.0100"));
    EXPECT_EQ(Data(7)->Text(), shown.at(c.first).first);
    EXPECT_EQ(Data(8)->Text(), shown.at(c.first).second);
    EXPECT_EQ(Data(9)->Text(), shown.at(c.second).first);
    EXPECT_EQ(Data(10)->Text(), shown.at(c.second).second);
    EXPECT_EQ(Data(11)->Text(), QStringLiteral("0.4000"));
    EXPECT_EQ(Data(14)->Text(), QStringLiteral("0.5500"));
    EXPECT_EQ(Data(15)->Text(), QStringLiteral("0.6000"));
    EXPECT_EQ(Data(16)->Text(), QStringLiteral("0.7000"));
    // Shown is stored: the library still has its own pairs.
    EXPECT_EQ(agent_->Tolerances(QString::fromLatin1(c.first)).second, shown.at(c.first).second.toDouble());
  }
}

TEST_F(WizardTest, RectangleTolerancePageDisablesOnlyTheNormalAxisTolerances) {
  struct Case {
    const char* plane;
    std::vector<int> disabled;
  };
  const Case cases[] = {{"XY", {27, 28}}, {"YZ", {21, 22}}, {"ZX", {24, 25}}};
  agent_->x = 5;
  SetLibraryTolerances(agent_->library, "X", 0.1, 0.2);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    agent_->SetPlane(QString::fromLatin1(c.plane));
    Load(9);
    for (int i = 17; i <= 30; ++i) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), i) != c.disabled.end();
      EXPECT_EQ(Data(i)->Enabled(), !off) << i;
    }
    EXPECT_EQ(Data(20)->Text(), QStringLiteral("5.0000"));
    EXPECT_EQ(Data(21)->Text(), QStringLiteral("0.1000"));
    EXPECT_EQ(Data(22)->Text(), QStringLiteral("0.2000"));
    EXPECT_TRUE(Data(17)->HasFocus());
  }
}

TEST_F(WizardTest, IncludeValuesFollowsTheAgentOnBothTolerancePages) {
  Open();
  for (const bool report : {true, false}) {
    agent_->reportCircles = report;
    Load(5);
    EXPECT_EQ(Find<forms::CheckBox>("chkIncludeValues", 0)->Value(), report ? 1 : 0);
    Load(9);
    EXPECT_EQ(Find<forms::CheckBox>("chkIncludeValues", 1)->Value(), report ? 1 : 0);
  }
  // And the operator's click reaches the agent.
  corvimo::test::Click(Find("chkIncludeValues", 1));
  EXPECT_TRUE(agent_->reportCircles);
}

TEST_F(WizardTest, ModePageDisablesAutomaticModeWithoutMachineControl) {
  agent_->mode = 1;
  agent_->dccAvailable = false;
  Open();
  EXPECT_TRUE(Option("optMode", 1)->Value()) << "the stored mode is selected at load";
  Load(1);
  EXPECT_FALSE(Option("optMode", 1)->Enabled());
  EXPECT_TRUE(Option("optMode", 0)->Value());
  EXPECT_EQ(agent_->mode, 0);
  EXPECT_TRUE(Option("optMode", 0)->HasFocus());

  agent_->dccAvailable = true;
  Load(1);
  EXPECT_TRUE(Option("optMode", 1)->Enabled());
  corvimo::test::Click(Option("optMode", 1));
  EXPECT_EQ(agent_->mode, 1);
}

TEST_F(WizardTest, PlanePageSelectsTheAgentsPlane) {
  const std::pair<const char*, int> cases[] = {{"XY", 0}, {"YZ", 1}, {"ZX", 2}, {"XY", 0}};
  Open();
  for (const auto& [plane, index] : cases) {
    SCOPED_TRACE(plane);
    agent_->SetPlane(QString::fromLatin1(plane));
    Load(2);
    EXPECT_TRUE(Option("optPlane", index)->Value());
    EXPECT_TRUE(Option("optPlane", index)->HasFocus());
  }
  corvimo::test::Click(Option("optPlane", 2));
  EXPECT_EQ(agent_->ActivePlane(), QStringLiteral("ZX"));
}

TEST_F(WizardTest, BackIsDisabledOnTheFirstPageOnly) {
  Open();
  EXPECT_FALSE(Button("cmdBack")->Enabled());
  for (const std::int16_t step : {1, 2, 7, 8, 9, 1}) {
    Load(step);
    EXPECT_EQ(Button("cmdBack")->Enabled(), step != 1) << step;
  }
}

TEST_F(WizardTest, NextReadsMeasureOnlyOnTheLastRectanglePage) {
  Open();
  Load(8);
  EXPECT_EQ(Button("cmdNext")->Caption(), QStringLiteral("&Next >"));
  Load(9);
  EXPECT_EQ(Button("cmdNext")->Caption(), QStringLiteral("&Measure"));
  Load(8);  // Back
  EXPECT_EQ(Button("cmdNext")->Caption(), QStringLiteral("&Next >"));
}

TEST_F(WizardTest, ButtonsOnlySetTheAgentsFlags) {
  Open();
  Load(2);
  corvimo::test::Click(Button("cmdNext"));
  EXPECT_TRUE(agent_->advance);
  EXPECT_EQ(form_->MousePointer(), forms::PointerShape::Hourglass) << "until the next page has loaded";
  corvimo::test::Click(Button("cmdBack"));
  EXPECT_TRUE(agent_->back);
  corvimo::test::PressKey(Qt::Key_Escape);
  EXPECT_TRUE(agent_->cancel);
  EXPECT_EQ(agent_->history, (std::vector<std::int16_t>{2})) << "the window moves no page itself";
  EXPECT_EQ(form_->CurrentPage(), 1);
}

TEST_F(WizardTest, DisableAllLeavesHelpAlone) {
  Open();
  Load(3);
  form_->DisableAll(true);
  EXPECT_FALSE(Button("cmdNext")->Enabled());
  EXPECT_FALSE(Button("cmdBack")->Enabled());
  EXPECT_FALSE(Button("cmdCancel")->Enabled());
  EXPECT_TRUE(Button("cmdHelp")->Enabled());
  form_->DisableAll(false);
  EXPECT_TRUE(Button("cmdNext")->Enabled());
  EXPECT_TRUE(Button("cmdCancel")->Enabled());

  form_->PostDisable();
  EXPECT_FALSE(form_->Widget()->isEnabled());
  form_->PostEnable();
  EXPECT_TRUE(form_->Widget()->isEnabled());
}

TEST_F(WizardTest, HelpWithoutAHelpFileSaysSo) {
  Open();
  Load(3);
  ASSERT_FALSE(form_->HelpAvailable());
  corvimo::test::ModalAnswers answers;
  corvimo::test::MessageSeen seen;
  answers.Then(corvimo::test::ClickMessageButton(1, &seen));
  corvimo::test::Click(Button("cmdHelp"));
  EXPECT_EQ(answers.Answered(), 1);
  EXPECT_EQ(seen.text, text::GetResString(119042));
  EXPECT_EQ(seen.icon, text::MessageIcon::Critical);
  EXPECT_EQ(answers.Captions(), QStringList{QString()}) << "the box has no title";
  EXPECT_EQ(form_->CurrentPage(), 2);
}

// Help opens the page of the topic shown in the host's language, as the
// desktop opens a web page: the address handed to the opener is a page of
// its own that holds that topic.
TEST_F(WizardTest, HelpOpensTheTopicOfThePageShown) {
  corvimo::test::HostInstallation install;  // its Bin folder has ENUQV.chm and DEUQV.chm
  ASSERT_TRUE(install.Ok());
  const struct {
    std::int32_t language;
    const char* page;     // the end of the address
    const char* heading;  // of topic 3008, the rectangle parameters
  } cases[] = {
      {1033, "/ENUQV/3008.html", "Rectangular pattern parameters"},
      {1031, "/DEUQV/3008.html", "Rechteckmusterparameter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    corvimo::test::RecordingHelpOpener opener;
    Open(false, c.language);
    ASSERT_TRUE(form_->HelpAvailable());
    Load(7);
    corvimo::test::Click(Button("cmdHelp"));
    ASSERT_EQ(opener.Addresses().size(), 1u);
    const QUrl address = opener.Addresses()[0];
    EXPECT_TRUE(address.isLocalFile()) << address.toString().toStdString();
    EXPECT_TRUE(address.path().endsWith(QLatin1String(c.page))) << address.toString().toStdString();
    QFile page(address.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QLatin1String(c.heading))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("topic-3007"))) << "the page holds its topic alone";
    form_->Unload();
  }
}

// Help with nothing on the machine to open it tells the operator so.
TEST_F(WizardTest, HelpThatNothingOpensSaysSo) {
  corvimo::test::HostInstallation install;
  ASSERT_TRUE(install.Ok());
  corvimo::test::RecordingHelpOpener opener(false);  // no browser, no viewer
  Open();
  ASSERT_TRUE(form_->HelpAvailable());
  Load(3);
  corvimo::test::ModalAnswers answers;
  QString message;
  answers.Then(corvimo::test::ClickMessageButton(1, &message));
  corvimo::test::Click(Button("cmdHelp"));
  EXPECT_EQ(opener.Addresses().size(), 1u);
  EXPECT_EQ(answers.Answered(), 1);
  // The file as the file system names it, with no separator of the host's.
  EXPECT_EQ(message, text::FormatResString(119053, Variant(sys::ToNativePath(platform::CurrentHelpFile()))));
  EXPECT_FALSE(message.contains(QLatin1Char('\\'))) << message.toStdString();
}

TEST_F(WizardTest, FirstTimerTickCallsMainThreadOnce) {
  form_ = std::make_unique<FormBoltHole>();
  bool large = false;
  bool touch = false;
  ASSERT_TRUE(form_->Initialize(agent_, 1033, large, touch));
  EXPECT_EQ(agent_->mainThreadCalls, 0) << "not before the agent's Initialize has returned";
  EXPECT_FALSE(form_->Visible()) << "loaded hidden";
  forms::WaitUntil([&] { return agent_->mainThreadCalls > 0; }, 2000);
  QTest::qWait(20);
  EXPECT_EQ(agent_->mainThreadCalls, 1);
}

// The agent may release its window from inside MainThread (a host's
// Terminate during a page's wait): the tick must not touch the window after.
TEST_F(WizardTest, AgentMayReleaseTheWindowInsideMainThread) {
  form_ = std::make_unique<FormBoltHole>();
  agent_->mainThread = [this] {
    form_->Show();
    std::int16_t step = 1;
    form_->PageLoad(step);
    forms::DoEvents();
    form_.reset();
  };
  bool large = false;
  bool touch = false;
  ASSERT_TRUE(form_->Initialize(agent_, 1033, large, touch));
  EXPECT_TRUE(forms::WaitUntil([&] { return form_ == nullptr; }, 2000));
  forms::DoEvents();
  EXPECT_EQ(agent_->mainThreadCalls, 1);
}

TEST_F(WizardTest, WindowHoldsTheAgentWeakly) {
  Open();
  std::weak_ptr<RecordingAgent> watch = agent_;
  agent_.reset();
  EXPECT_TRUE(watch.expired()) << "the window must not keep its agent alive";
}

TEST_F(WizardTest, StepWithoutAPageFails) {
  Open();
  Load(3);
  std::int16_t step = 6;
  EXPECT_THROW(form_->PageLoad(step), automation::AutomationError);
  EXPECT_EQ(VisiblePage(), 2) << "the page shown before stays";
}

// The window at each size the scaling gives it: the bottom row ends at the
// separator's right end, the window's height follows the buttons, and it is
// centred on the screen.
TEST_F(WizardTest, ButtonRowIsLaidFromTheRightAndTheWindowCentred) {
  struct Case {
    int screenWidth;
    int screenHeight;
    bool large;
    int buttonWidth;
    int buttonHeight;
    double buttonFont;
    double labelFont;
  };
  const Case cases[] = {
      {800, 600, false, 1200, 360, 8, 8},
      {640, 480, true, 825, 540, 8, 10},
      {800, 600, true, 1031, 675, 12, 10},
      {1024, 768, true, 1320, 864, 14, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + (c.large ? " large" : " desktop"));
    forms::Screen::SetForTesting(c.screenWidth, c.screenHeight, 15);
    Open(c.large);
    forms::CommandButton* back = Button("cmdBack");
    forms::CommandButton* next = Button("cmdNext");
    forms::CommandButton* cancel = Button("cmdCancel");
    forms::CommandButton* help = Button("cmdHelp");
    for (forms::CommandButton* button : {back, next, cancel, help}) {
      EXPECT_EQ(button->Width(), c.buttonWidth);
      EXPECT_EQ(button->Height(), c.buttonHeight);
      EXPECT_LE(button->FontSize(), c.buttonFont);
      EXPECT_EQ(button->Top(), 5310);
    }
    EXPECT_EQ(help->Left() + help->Width(), 8940);
    EXPECT_EQ(cancel->Left() + cancel->Width() + 120, help->Left());
    EXPECT_EQ(next->Left() + next->Width() + 120, cancel->Left());
    EXPECT_EQ(back->Left() + back->Width() + 120, next->Left());
    EXPECT_EQ(form_->ScaleHeight(), 5310 + c.buttonHeight + 120);
    EXPECT_EQ(form_->Width(), 9060);
    EXPECT_EQ(form_->Left(), (forms::Screen::Width() - form_->Width()) / 2);
    EXPECT_EQ(form_->Top(), (forms::Screen::Height() - form_->Height()) / 2);
    // Entry boxes take the label size where their height holds it (the
    // grid's boxes); a lower box a smaller font, so no digit is cut.
    EXPECT_EQ(Data(4)->FontSize(), c.labelFont);
    for (forms::TextBox* box : {Data(0), Param(0)}) {
      EXPECT_LE(box->FontSize(), c.labelFont);
      EXPECT_LE(QFontMetrics(box->Widget()->font()).height(), box->Widget()->height() - 2);
    }
    Load(3);
    EXPECT_LE(Find("lblParam", 0)->FontSize(), c.labelFont);
    for (int i = 0; i < 8; ++i) {
      auto* page = Find<forms::PictureBox>("picAgent", i);
      EXPECT_EQ(page->Left(), 1890);
      EXPECT_EQ(page->Top(), 120);
    }
  }
}

// A long translation shrinks some labels of a page; the others of the same
// column shrink with them, so the column reads as one, and so does the row of
// buttons.
TEST_F(WizardTest, LabelsOfAColumnShareTheirSize) {
  forms::Screen::SetForTesting(1024, 768, 15);
  std::int32_t pig = -1;
  text::SetResLanguage(pig);
  Open(true);
  Load(7);
  const double size = Find("lblParam", 4)->FontSize();
  EXPECT_LT(size, 12) << "the spacing labels need a smaller font than the large format's";
  for (const int i : {5, 6, 7, 8, 10}) EXPECT_EQ(Find("lblParam", i)->FontSize(), size) << i;
  // The bottom row too, whichever caption Next shows.
  const double buttons = Button("cmdHelp")->FontSize();
  for (const char* name : {"cmdBack", "cmdNext", "cmdCancel"})
    EXPECT_EQ(Button(name)->FontSize(), buttons) << name;
  Load(9);
  EXPECT_EQ(Button("cmdNext")->FontSize(), buttons);
  EXPECT_TRUE(corvimo::test::CaptionsThatDoNotFit(*form_).isEmpty());
}

// On the small touch buttons of a 640-pixel screen "Abbrechen" does not fit
// even in the smallest font: the four buttons widen alike and the row is laid
// from the right again.
TEST_F(WizardTest, ButtonsWidenAlikeForACaptionTheSmallestFontCannotHold) {
  forms::Screen::SetForTesting(640, 480, 15);
  text::SetResLanguage(1031);
  Open(true);
  forms::CommandButton* back = Button("cmdBack");
  forms::CommandButton* next = Button("cmdNext");
  forms::CommandButton* cancel = Button("cmdCancel");
  forms::CommandButton* help = Button("cmdHelp");
  EXPECT_EQ(cancel->Caption(), QStringLiteral("Abbrechen"));
  EXPECT_GT(cancel->Width(), 825);
  for (forms::CommandButton* button : {back, next, help}) EXPECT_EQ(button->Width(), cancel->Width());
  EXPECT_EQ(help->Left() + help->Width(), 8940);
  EXPECT_EQ(back->Left() + back->Width() + 120, next->Left());
  EXPECT_EQ(cancel->Height(), 540) << "the height stays the scaling's";
  EXPECT_EQ(form_->Left(), (forms::Screen::Width() - form_->Width()) / 2);
  EXPECT_TRUE(corvimo::test::CaptionsThatDoNotFit(*form_).isEmpty());
}

}  // namespace
}  // namespace corvimo::wizard::test
