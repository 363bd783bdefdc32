// What the operator can type into the wizard's boxes, how it is shown, and
// what reaches the agent: key filters, formatting when a box is left, the
// plus-to-minus copy of tolerances, the Next rules, the options, lists and
// check boxes, the defaults, and the touch keypad.
#include "wizard_fixture.h"

namespace corvimo::wizard::test {
namespace {

using automation::Variant;

struct KeyCase {
  std::int16_t step;  // the page that shows the box
  const char* box;    // "txtParam" or "txtData"
  int index;
  const char* text;  // before the key
  int selStart;
  int selLength;
  char key;
  bool accepted;
};

// The key filter of every entry box, typed as the operator types.
TEST_F(WizardTest, KeyFilterOfTheEntryBoxes) {
  const KeyCase cases[] = {
      {3, "txtParam", 0, "", 0, 0, '7', true},
      {3, "txtParam", 0, "", 0, 0, '-', false},     // counts are never negative
      {3, "txtParam", 2, "", 0, 0, '-', false},     // nor is the polar angle
      {7, "txtParam", 7, "", 0, 0, '-', true},      // spacings may be
      {7, "txtParam", 8, "5", 0, 0, '-', true},     // in front of the digits
      {7, "txtParam", 7, "-5", 0, 0, '-', false},   // but once
      {7, "txtParam", 7, "5", 1, 0, '-', false},    // and only in front
      {7, "txtParam", 7, "-5", 0, 2, '-', true},    // the selection is replaced
      {3, "txtParam", 0, "1.5", 3, 0, '.', false},  // one separator
      {3, "txtParam", 0, "1.5", 0, 3, '.', true},   // unless it is selected
      {3, "txtParam", 0, "1", 1, 0, 'a', false},
      {3, "txtParam", 0, "1", 1, 0, ' ', false},
      {3, "txtParam", 0, "12", 2, 0, '\b', true},
      {4, "txtData", 0, "", 0, 0, '-', false},  // the pattern's diameter
      {5, "txtData", 4, "", 0, 0, '-', false},  // the circles' diameter
      {9, "txtData", 17, "", 0, 0, '-', true},  // but not on the rectangle's page
      {4, "txtData", 1, "", 0, 0, '-', true},
      {5, "txtData", 5, "0.1", 3, 0, '-', false},
      {5, "txtData", 5, "0.1", 3, 0, '.', false},
      {5, "txtData", 5, "0.1", 3, 0, '5', true},
      {5, "txtData", 5, "0.1", 3, 0, 'e', false},
  };
  Open();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.box) + "(" + std::to_string(c.index) + ") \"" + c.text + "\" key '" + c.key +
                 "'");
    Load(c.step);
    auto* box = Find<forms::TextBox>(c.box, c.index);
    box->SetText(QString::fromLatin1(c.text));
    box->SetFocus();
    box->SetSelStart(c.selStart);
    box->SetSelLength(c.selLength);
    const QString before = box->Text();
    forms::ResetBeepCount();
    QTest::keyClick(box->Widget(), c.key);
    EXPECT_EQ(forms::BeepCount(), c.accepted ? 0 : 1);
    EXPECT_EQ(box->Text() != before, c.accepted);
  }
}

TEST_F(WizardTest, GermanDecimalCommaIsTypedFormattedAndStored) {
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  Open();
  Load(4);
  forms::TextBox* diameter = Data(0);
  corvimo::test::Type(diameter, QStringLiteral("12.5"));
  EXPECT_EQ(forms::BeepCount(), 1) << "the period is no separator here";
  EXPECT_EQ(diameter->Text(), QStringLiteral("125"));
  corvimo::test::PressKey(Qt::Key_Tab);
  Enter(diameter, QStringLiteral("12,5"));
  EXPECT_EQ(diameter->Text(), QStringLiteral("12,5000"));
  EXPECT_DOUBLE_EQ(agent_->LibraryValue(QStringLiteral("Diameter2")).ToDouble(), 12.5);
}

struct FormatCase {
  std::int16_t resolution;
  const char* typed;
  const char* shown;
};

TEST_F(WizardTest, BoxesAreFormattedWhenLeft) {
  const FormatCase cases[] = {
      {4, "1.5", "1.5000"},
      {4, "-0.00004", "0.0000"},
      {4, "2.34567", "2.3457"},
      {4, "", "0.0000"},
      {4, "-", "-"},
      {4, ".", "."},
      {0, "2.5", "3"},
      {0, "-3.5", "-4"},
      {0, "", "0"},
      {2, "7", "7.00"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " at resolution " + std::to_string(c.resolution));
    agent_->resolution = c.resolution;
    Open();
    Load(4);
    forms::TextBox* x = Data(1);
    corvimo::test::Type(x, QString::fromLatin1(c.typed));
    if (QString::fromLatin1(c.typed).isEmpty()) x->SetText(QString());
    corvimo::test::PressKey(Qt::Key_Tab);
    EXPECT_EQ(x->Text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(x->SelLength(), 0);
    EXPECT_EQ(form_->DisplayFormat(),
              c.resolution == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(c.resolution, u'0'));
  }
}

TEST_F(WizardTest, AnEntryIsStoredWhileItIsTypedAndANonNumberStoresNothing) {
  Open();
  Load(4);
  forms::TextBox* y = Data(2);
  corvimo::test::Type(y, QStringLiteral("-4.2"));
  // "-" alone stores nothing; "-4", "-4." and "-4.2" each store.
  EXPECT_EQ(agent_->Logged(QStringLiteral("Y=")),
            (QStringList{QStringLiteral("Y=-4"), QStringLiteral("Y=-4"), QStringLiteral("Y=-4.2")}));
  EXPECT_DOUBLE_EQ(agent_->y, -4.2);
  EXPECT_TRUE(y->SelLength() == 0);
  corvimo::test::Type(y, QStringLiteral("-"));
  EXPECT_DOUBLE_EQ(agent_->y, -4.2) << "the agent keeps its value";
}

TEST_F(WizardTest, PlusToleranceIsCopiedToTheMinusBoxWhenLeft) {
  Open();
  Load(5);
  Enter(Data(5), QStringLiteral("0.02"));
  EXPECT_EQ(Data(5)->Text(), QStringLiteral("0.0200"));
  EXPECT_EQ(Data(6)->Text(), QStringLiteral("0.0200"));
  EXPECT_EQ(agent_->Tolerances(QStringLiteral("D")), std::make_pair(0.02, 0.02));
  EXPECT_EQ(form_->ModifiedFlag(5), 0);
  // The minus side may then differ; the plus side keeps its value.
  ASSERT_TRUE(Data(6)->HasFocus());
  Enter(Data(6), QStringLiteral("0.01"));
  EXPECT_EQ(Data(5)->Text(), QStringLiteral("0.0200"));
  EXPECT_EQ(agent_->Tolerances(QStringLiteral("D")), std::make_pair(0.02, 0.01));
  // Position and form have no minus box.
  Enter(Data(15), QStringLiteral("0.3"));
  EXPECT_EQ(agent_->Tolerances(QStringLiteral("P")).first, 0.3);
  EXPECT_EQ(Data(16)->Text(), QStringLiteral("0.0000"));
}

// The tolerance pages show the host's tolerances as the library holds them.
// Passed through (left with Tab, or the keypad answered with the value
// shown) they stay as the host gave them: asymmetric, and with the digits
// the box does not show. A plus side the operator enters is copied to the
// minus side.
TEST_F(WizardTest, OnlyAnEnteredPlusToleranceIsCopiedToTheMinusSide) {
  struct Page {
    std::int16_t step;
    int plusBox;  // its minus box is the next
    const char* key;
  };
  const Page pages[] = {{5, 5, "D"}, {9, 18, "D"}, {9, 21, "X"}};
  enum class Way { Tab, KeypadShownValue, Typed, KeypadNewValue };
  struct Case {
    const char* name;
    Way way;
    std::pair<double, double> after;  // the library's plus and minus
    const char* minusShown;
  };
  const Case cases[] = {
      {"passed through", Way::Tab, {0.030004, 0.01}, "0.0100"},
      {"keypad answered with the value shown", Way::KeypadShownValue, {0.030004, 0.01}, "0.0100"},
      {"typed", Way::Typed, {0.05, 0.05}, "0.0500"},
      {"keypad answered with a new value", Way::KeypadNewValue, {0.05, 0.05}, "0.0500"},
  };
  for (const Page& page : pages) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(page.step) + ", txtData(" +
                   std::to_string(page.plusBox) + ")");
      agent_ = RecordingAgent::Create();
      SetLibraryTolerances(agent_->library, page.key, 0.030004, 0.01);
      Open();
      Load(page.step);
      EXPECT_EQ(form_->ModifiedFlag(page.plusBox), 0) << "the page load entered nothing";
      forms::TextBox* plus = Data(page.plusBox);
      switch (c.way) {
        case Way::Tab:
          plus->SetFocus();
          ASSERT_TRUE(forms::WaitUntil([plus] { return plus->HasFocus(); }, 2000));
          corvimo::test::PressKey(Qt::Key_Tab);
          break;
        case Way::KeypadShownValue:
        case Way::KeypadNewValue:
          agent_->keypadAnswer = c.way == Way::KeypadNewValue ? 0.05 : 0.03;
          corvimo::test::Click(plus);
          ASSERT_EQ(agent_->keypadRequests.size(), 1u);
          corvimo::test::PressKey(Qt::Key_Tab);
          break;
        case Way::Typed:
          Enter(plus, QStringLiteral("0.05"));
          break;
      }
      EXPECT_FALSE(plus->HasFocus());
      EXPECT_EQ(agent_->Tolerances(QString::fromLatin1(page.key)), c.after);
      EXPECT_EQ(Data(page.plusBox + 1)->Text(), QString::fromLatin1(c.minusShown));
      form_.reset();
    }
  }
}

// The values a page shows are the agent's and the library's, kept with
// every digit while the operator only passes through them: an inch host's
// 0.1 mm tolerance reaches the host alike for the axes the bolt circle's
// page shows (X, Y) and the one it does not (Z).
TEST_F(WizardTest, PassingThroughAPageKeepsTheAgentsValues) {
  const double tenthOfAMillimetre = 0.1 / 25.4;
  for (const char* axis : {"X", "Y", "Z"}) SetLibraryTolerances(agent_->library, axis, tenthOfAMillimetre, tenthOfAMillimetre);
  agent_->x = 10.00004;
  Open();
  Load(5);
  EXPECT_EQ(Data(7)->Text(), QStringLiteral("0.0039"));
  for (int box : {7, 8, 9, 10}) {
    Data(box)->SetFocus();
    ASSERT_TRUE(forms::WaitUntil([this, box] { return Data(box)->HasFocus(); }, 2000));
    corvimo::test::PressKey(Qt::Key_Tab);
  }
  for (const char* axis : {"X", "Y", "Z"}) {
    EXPECT_EQ(agent_->Tolerances(QString::fromLatin1(axis)), std::make_pair(tenthOfAMillimetre, tenthOfAMillimetre))
        << axis;
  }
  Load(9);
  EXPECT_EQ(Data(20)->Text(), QStringLiteral("10.0000"));
  Data(20)->SetFocus();
  ASSERT_TRUE(forms::WaitUntil([this] { return Data(20)->HasFocus(); }, 2000));
  corvimo::test::PressKey(Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(agent_->x, 10.00004);
  EXPECT_TRUE(agent_->Logged(QStringLiteral("X=")).isEmpty());
  EXPECT_TRUE(agent_->Logged(QStringLiteral("SetTolerance")).isEmpty());
}

TEST_F(WizardTest, AxisTolerancesOfTheCircleGridGoToThePlanesAxes) {
  Open();
  agent_->SetPlane(QStringLiteral("ZX"));  // as the step machine sets it
  Load(5);
  Enter(Data(7), QStringLiteral("0.1"));  // first axis of ZX
  Enter(Data(9), QStringLiteral("0.2"));  // second axis
  EXPECT_EQ(agent_->Tolerances(QStringLiteral("Z")), std::make_pair(0.1, 0.1));
  EXPECT_EQ(agent_->Tolerances(QStringLiteral("X")), std::make_pair(0.2, 0.2));
  EXPECT_FALSE(agent_->Logged(QStringLiteral("SetTolerance(1+Tol, 0.1)")).isEmpty())
      << "the key is the Tag as written";
}

struct NextCase {
  int box;
  const char* text;
  bool enabled;
  std::int16_t points;   // the agent's PointsNeeded after
  int circleLets;        // lets of Circles that reached the agent
  std::int16_t circles;  // the library's count after
};

// Next on the bolt circle's parameter page: at least 3 points and 3 circles,
// read from the boxes' texts.
TEST_F(WizardTest, NextRuleOfTheBoltCircleParameters) {
  const NextCase cases[] = {
      {0, "3.7", true, 4, 0, 3},   // enables, and rounds to 4 points
      {0, "2.9", false, 3, 0, 3},  // 2.9 points is below 3; the agent rounds it to 3
      {0, "3", true, 3, 0, 3},
      // Each key stores what the box then reads; 40000 is no 16-bit count, so
      // the agent keeps the 4000 before it, and Next waits for a count the
      // agent holds.
      {1, "40000", false, 3, 4, 4000},
      {0, "40000", false, 4000, 0, 3},
      {1, "2", false, 3, 1, 2},
  };
  for (const NextCase& c : cases) {
    SCOPED_TRACE(std::string("txtParam(") + std::to_string(c.box) + ") " + c.text);
    agent_ = RecordingAgent::Create();
    Open();
    Load(3);
    EXPECT_TRUE(Button("cmdNext")->Enabled()) << "the defaults allow Next";
    agent_->log.clear();
    corvimo::test::Type(Param(c.box), QString::fromLatin1(c.text));
    EXPECT_EQ(Button("cmdNext")->Enabled(), c.enabled);
    EXPECT_EQ(agent_->pointsNeeded, c.points);
    EXPECT_EQ(agent_->Logged(QStringLiteral("Circles=")).size(), c.circleLets);
    EXPECT_EQ(agent_->LibraryValue(QStringLiteral("BCCircleCount")).ToInteger(), c.circles);
  }
}

TEST_F(WizardTest, NextRuleOfTheRectangleParametersAndTheDiameterPages) {
  Open();
  Load(7);
  EXPECT_TRUE(Button("cmdNext")->Enabled());
  corvimo::test::Type(Param(5), QStringLiteral("0"));
  EXPECT_FALSE(Button("cmdNext")->Enabled());
  corvimo::test::Type(Param(5), QStringLiteral("2"));
  EXPECT_TRUE(Button("cmdNext")->Enabled());
  EXPECT_EQ(agent_->LibraryValue(QStringLiteral("RP1stAxisCount")).ToInteger(), 2);
  // A count the agent could not take keeps Next disabled until the box shows
  // one it holds.
  Enter(Param(6), QStringLiteral("40000"));
  EXPECT_EQ(agent_->LibraryValue(QStringLiteral("RP2ndAxisCount")).ToInteger(), 4000);
  EXPECT_FALSE(Button("cmdNext")->Enabled());
  // The box and Next say why: the count the pattern would be measured with.
  const QString why = text::FormatResString(119054, Variant(std::int16_t{4000}));
  EXPECT_EQ(Param(6)->ToolTipText(), why);
  EXPECT_EQ(Button("cmdNext")->ToolTipText(), why);
  EXPECT_EQ(Param(5)->ToolTipText(), QString());
  Enter(Param(6), QStringLiteral("3"));
  EXPECT_TRUE(Button("cmdNext")->Enabled());
  EXPECT_EQ(Param(6)->ToolTipText(), QString());
  EXPECT_EQ(Button("cmdNext")->ToolTipText(), QString());
  corvimo::test::Type(Param(4), QStringLiteral("2"));
  EXPECT_FALSE(Button("cmdNext")->Enabled());

  // The diameter pages read the agent's stored diameter, not the box.
  for (const std::int16_t step : {5, 9}) {
    SCOPED_TRACE(step);
    const int box = step == 5 ? 4 : 17;
    Load(step);
    EXPECT_FALSE(Button("cmdNext")->Enabled());
    corvimo::test::Type(Data(box), QStringLiteral("8"));
    EXPECT_TRUE(Button("cmdNext")->Enabled());
    EXPECT_TRUE(Button("cmdNext")->Default());
    corvimo::test::PressKey(Qt::Key_Home);
    corvimo::test::Type(Data(box), QStringLiteral("-"));
    // Only the rectangle's diameter takes a sign, and a negative diameter
    // keeps Next disabled.
    EXPECT_EQ(Data(box)->Text(), step == 9 ? QStringLiteral("-8") : QStringLiteral("8"));
    EXPECT_EQ(Button("cmdNext")->Enabled(), step == 5);
    Data(box)->SetText(QStringLiteral("0"));
  }
  Load(4);
  EXPECT_FALSE(Button("cmdNext")->Enabled());
  corvimo::test::Type(Data(0), QStringLiteral("50"));
  EXPECT_TRUE(Button("cmdNext")->Enabled());
}

// Next and Enter move the focus first: the box being edited finishes its
// lost-focus work (formatting, storing, the copy) before Advance is set.
TEST_F(WizardTest, NextWithABoxFocusedRunsItsLostFocusFirst) {
  for (const bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "click");
    agent_ = RecordingAgent::Create();
    automation::Let(agent_->library, QStringLiteral("Diameter"), Variant(10.0));
    Open();
    Load(5);
    corvimo::test::Type(Data(5), QStringLiteral("0.03"));
    agent_->log.clear();
    if (byEnter) {
      corvimo::test::PressKey(Qt::Key_Return);
    } else {
      corvimo::test::Click(Button("cmdNext"));
    }
    EXPECT_EQ(Data(5)->Text(), QStringLiteral("0.0300"));
    const qsizetype copy = agent_->log.indexOf(QStringLiteral("SetTolerance(Diameter-Tol, 0.03)"));
    const qsizetype advance = agent_->log.indexOf(QStringLiteral("Advance=True"));
    ASSERT_NE(copy, -1) << agent_->log.join(u' ').toStdString();
    ASSERT_NE(advance, -1) << agent_->log.join(u' ').toStdString();
    EXPECT_LT(copy, advance);
  }
}

TEST_F(WizardTest, DefaultsGiveTheAgentItsFirstParameters) {
  automation::Let(agent_->library, QStringLiteral("Altitude"), Variant(25.0));
  Open();
  EXPECT_EQ(agent_->pointsNeeded, 3);
  EXPECT_EQ(agent_->LibraryValue(QStringLiteral("BCCircleCount")).ToInteger(), 3);
  EXPECT_EQ(agent_->LibraryValue(QStringLiteral("RP1stAxisCount")).ToInteger(), 1);
  EXPECT_EQ(agent_->LibraryValue(QStringLiteral("RP2ndAxisCount")).ToInteger(), 1);
  EXPECT_EQ(agent_->probeCompType, QStringLiteral("int"));
  EXPECT_EQ(agent_->ActivePlane(), QStringLiteral("XY"));
  EXPECT_EQ(agent_->LibraryValue(QStringLiteral("RPOrder")).ToInteger(), 1);
  EXPECT_EQ(Param(9)->Text(), QStringLiteral("25.0000"));
  EXPECT_EQ(Param(2)->Text(), QStringLiteral("0.0000"));
  // The boxes' design text is 0 at four decimals already: nothing stored.
  EXPECT_TRUE(agent_->Logged(QStringLiteral("Diameter")).isEmpty());
  EXPECT_TRUE(agent_->Logged(QStringLiteral("SetTolerance")).isEmpty());
  EXPECT_EQ(form_->ModifiedFlag(5), 0);
}

TEST_F(WizardTest, DefaultsAtAnotherResolutionStoreTheZeros) {
  agent_->resolution = 2;
  Open();
  EXPECT_EQ(Data(5)->Text(), QStringLiteral("0.00"));
  EXPECT_EQ(form_->ModifiedFlag(5), 1);
  EXPECT_FALSE(agent_->Logged(QStringLiteral("SetTolerance(Diameter+Tol, 0)")).isEmpty());
}

TEST_F(WizardTest, AutomaticModeShowsTheAltitudeRows) {
  Open();
  Load(1);
  for (const int mode : {1, 0, 1}) {
    SCOPED_TRACE(mode);
    corvimo::test::Click(Option("optMode", mode));
    EXPECT_EQ(agent_->mode, mode);
    for (const int row : {9, 10}) {
      EXPECT_EQ(Find("lblParam", row)->Visible(), mode == 1);
      EXPECT_EQ(Param(row)->Visible(), mode == 1);
    }
  }
  Load(3);
  Enter(Param(9), QStringLiteral("12"));
  EXPECT_DOUBLE_EQ(agent_->LibraryValue(QStringLiteral("Altitude")).ToDouble(), 12.0);
  EXPECT_EQ(Param(9)->Text(), QStringLiteral("12.0000"));
}

TEST_F(WizardTest, OptionsAndListsReachTheAgent) {
  Open();
  Load(1);
  corvimo::test::Click(Option("optType", 1));
  EXPECT_EQ(agent_->probeCompType, QStringLiteral("ext"));

  Load(8);
  const std::int16_t orders[] = {1, 2, -1, -2};
  for (const int i : {3, 1, 2, 0}) {
    corvimo::test::Click(Option("optOrder", i));
    EXPECT_EQ(agent_->LibraryValue(QStringLiteral("RPOrder")).ToInteger(), orders[i]);
  }

  Load(9);
  auto* list = Find<forms::ComboBox>("cboCharClass", 0);
  EXPECT_EQ(list->ListCount(), 5);
  EXPECT_EQ(list->List(4), text::GetResString(110161));
  const int before = list->ListIndex();
  ASSERT_LT(before, 4);
  list->SetFocus();
  corvimo::test::PressKey(Qt::Key_Down);
  EXPECT_EQ(list->ListIndex(), before + 1);
  EXPECT_EQ(agent_->LibraryValue(QStringLiteral("BPCharClass")).ToInteger(), before + 1);
}

TEST_F(WizardTest, ClearDirectionOptionsFollowTheLibraryAndNameTheNormalAxis) {
  automation::Let(agent_->library, QStringLiteral("ClearDirection"), Variant(static_cast<std::int16_t>(-1)));
  Open();
  agent_->SetPlane(QStringLiteral("YZ"));
  for (const std::int16_t step : {3, 7}) {
    SCOPED_TRACE(step);
    const int plus = step == 3 ? 0 : 2;
    Load(step);
    EXPECT_EQ(Option("optClearDir", plus)->Caption(), QStringLiteral("+X"));
    EXPECT_EQ(Option("optClearDir", plus + 1)->Caption(), QStringLiteral("-X"));
    EXPECT_TRUE(Option("optClearDir", plus + 1)->Value());
    corvimo::test::Click(Option("optClearDir", plus));
    EXPECT_EQ(agent_->LibraryValue(QStringLiteral("ClearDirection")).ToInteger(), 1);
    EXPECT_EQ(agent_->Logged(QStringLiteral("ClearDirection=")).last(), QStringLiteral("ClearDirection=1"));
    corvimo::test::Click(Option("optClearDir", plus + 1));
  }
  // The captions follow a change of plane on the next visit.
  agent_->SetPlane(QStringLiteral("XY"));
  Load(3);
  EXPECT_EQ(Option("optClearDir", 0)->Caption(), QStringLiteral("+Z"));
  Load(7);
  EXPECT_EQ(Caption("lblParam", 5), QStringLiteral("Circles along the X axis"));
  EXPECT_EQ(Caption("lblParam", 8), QStringLiteral("Nominal spacing along the Y axis"));
}

// On a touch host a press on a box asks the agent for its keypad, with the
// box's label as the prompt (the data boxes have none). The keypad and what
// it enters are the agent's: tested with the real agent on a touch host in
// tests/agent/whole_job_test.cpp.
TEST_F(WizardTest, TouchHostAsksTheAgentForTheKeypadOnAPressOnABox) {
  agent_->touch = true;
  Open();
  struct Case {
    std::int16_t step;
    bool param;
    int index;
    const char* prompt;
  };
  for (const Case& c : {Case{3, true, 0, "Points per circle"}, Case{4, false, 1, ""}}) {
    SCOPED_TRACE(c.step);
    Load(c.step);
    agent_->keypadRequests.clear();
    forms::TextBox* box = c.param ? Param(c.index) : Data(c.index);
    corvimo::test::Click(box);
    ASSERT_EQ(agent_->keypadRequests.size(), 1u);
    EXPECT_EQ(agent_->keypadRequests[0].first, QString::fromUtf8(c.prompt));
    EXPECT_EQ(agent_->keypadRequests[0].second, box->Object());
  }
}

TEST_F(WizardTest, DesktopHostTypesWithoutAKeypad) {
  Open();
  Load(3);
  corvimo::test::ModalAnswers answers;  // fails the test if anything modal opens
  corvimo::test::Click(Param(0));
  forms::DoEvents();
  EXPECT_EQ(agent_->Logged(QStringLiteral("TouchKeyPad(")).size(), 1) << "the agent decides";
  EXPECT_TRUE(Param(0)->HasFocus());
}

}  // namespace
}  // namespace corvimo::wizard::test
