/*
 * Checks the sizes ScreenRes derives from a screen width: a scale factor for each resolution
 * class, button and font sizes on touch screens and fixed desktop sizes otherwise, aspect
 * stretching, and how SetAllLabels and SetAllCommands apply those sizes to a form. For the widest
 * class, Initialize asks the host's context server, registered by the fixture under a class name,
 * for a light-edition context that lowers the title and label fonts. The stub server logs each
 * name asked and answers from a static set, which SetUp clears so that each test starts empty.
 */
#include "automation/class_registry.h"
#include "automation/dispatch.h"
#include "automation/error.h"
#include "forms/forms.h"
#include "touch/screen_res.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/scoped_class.h"

namespace corvimo::touch {
namespace {

using automation::Args;
using automation::ObjectRef;
using automation::Variant;

// A context: nothing of it is used but that it exists.
class Context : public automation::DispatchObject<Context> {
 public:
  // No members: GetContext only needs a non-null object to hand back.
  static const automation::MemberTable<Context>& Members() {
    static const automation::MemberTable<Context> table;
    return table;
  }
};

// The host's context server as the tests set it up: it has the contexts
// named in `contexts` and logs what it is asked.
class ContextServer : public automation::DispatchObject<ContextServer> {
 public:
  static const automation::MemberTable<ContextServer>& Members() {
    // Built once and shared; GetContext is the only method the stub answers.
    static const auto table = [] {
      automation::MemberTable<ContextServer> t;
      t.Method("GetContext", [](ContextServer&, Args& a) {
        const QString name = automation::ArgAt(a, 0).ToString();
        asked << name;
        // A null ObjectRef stands for a context the host does not have.
        return contexts.contains(name) ? Variant(ObjectRef(std::make_shared<Context>()))
                                       : Variant(ObjectRef());
      });
      return t;
    }();
    return table;
  }
  // Static, so the tests can set and read them without holding any server instance the factory
  // creates.
  static inline QSet<QString> contexts;
  static inline QStringList asked;
};

class ScreenResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContextServer::contexts.clear();
    ContextServer::asked.clear();
  }

  // Registers the stub under the class name that Initialize looks up; Set(std::nullopt) removes it
  // for the missing-server test.
  test::ScopedClass server_{"Halvory.Application", [] { return std::make_shared<ContextServer>(); }};
};

TEST_F(ScreenResTest, SizesFollowTheResolutionClass) {
  struct Case {
    int widthPixels;
    float scale;
    int buttonWidth, buttonHeight, buttonFont, title, label, picWidth, picHeight;
  };
  // Sizes scale from the 640 base: 825 * 1.25 = 1031.25 gives 1031, 825 * 1.6 gives 1320, and 540
  // * 1.25 gives 675; a 600-pixel screen is neither 640 nor 800 and gets the widest class.
  const Case cases[] = {
      {640, 1.0f, 825, 540, 8, 18, 10, 2400, 840},
      {800, 1.25f, 1031, 675, 12, 22, 10, 3000, 1050},
      {1024, 1.6f, 1320, 864, 14, 28, 12, 3840, 1344},
      {600, 1.6f, 1320, 864, 14, 28, 12, 3840, 1344},  // only exactly 640 and 800 are small
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widthPixels);
    ScreenRes res;
    // The width is passed as 15 units per pixel, so 640 * 15 gives a ScreenWidthPix of 640.
    res.Initialize(c.widthPixels * 15, 15);
    EXPECT_EQ(res.ScreenWidthPix(), c.widthPixels);
    EXPECT_FLOAT_EQ(res.SCALEFACTOR(), c.scale);
    EXPECT_TRUE(res.TouchScreen());
    EXPECT_EQ(res.CmdButtonWidth(), c.buttonWidth);
    EXPECT_EQ(res.CmdButtonHeight(), c.buttonHeight);
    EXPECT_EQ(res.CmdButtonFontSize(), c.buttonFont);
    EXPECT_EQ(res.TitleFontSize(), c.title);
    EXPECT_EQ(res.LabelFontSize(), c.label);
    EXPECT_EQ(res.PicButtonWidth(), c.picWidth);
    EXPECT_EQ(res.PicButtonHeight(), c.picHeight);

    // Desktop sizes are fixed whatever the class, while picture buttons keep their scaled size.
    res.SetTouchScreen(false);  // the desktop sizes; picture buttons stay
    EXPECT_EQ(res.CmdButtonWidth(), 1200);
    EXPECT_EQ(res.CmdButtonHeight(), 360);
    EXPECT_EQ(res.CmdButtonFontSize(), 8);
    EXPECT_EQ(res.LabelFontSize(), 8);
    EXPECT_EQ(res.TitleFontSize(), 10);
    EXPECT_EQ(res.PicButtonWidth(), c.picWidth);
    EXPECT_EQ(res.PicButtonHeight(), c.picHeight);
  }
}

TEST_F(ScreenResTest, OnlyTheWidestClassAsksTheContextServer) {
  for (int width : {640, 800}) {
    ScreenRes res;
    res.Initialize(width * 15, 15);
  }
  EXPECT_TRUE(ContextServer::asked.isEmpty());
  ScreenRes res;
  res.Initialize(1024 * 15, 15);
  // When no context is found, both names are asked, Online first.
  EXPECT_EQ(ContextServer::asked, (QStringList{"Brevallo\\Online", "Brevallo\\Offline"}));
}

TEST_F(ScreenResTest, ALightEditionContextMakesTitlesAndLabelsSmaller) {
  for (const char* context : {"Brevallo\\Online", "Brevallo\\Offline"}) {
    SCOPED_TRACE(context);
    ContextServer::contexts = {QString::fromLatin1(context)};
    ContextServer::asked.clear();
    ScreenRes res;
    res.Initialize(1024 * 15, 15);
    EXPECT_EQ(res.TitleFontSize(), 22);
    EXPECT_EQ(res.LabelFontSize(), 10);
    EXPECT_EQ(res.CmdButtonWidth(), 1320) << "buttons keep the class size";
    // The search stops at the first context found: one question when Online exists, two when only
    // Offline does.
    EXPECT_EQ(ContextServer::asked.size(), QString::fromLatin1(context).endsWith("Online") ? 1 : 2);
  }
}

TEST_F(ScreenResTest, AMissingContextServerFailsTheCaller) {
  // Without the registered server only the widest class fails, passing error number 429 on to the
  // caller.
  server_.Set(std::nullopt);
  ScreenRes res;
  try {
    res.Initialize(1280 * 15, 15);
    FAIL() << "expected error 429";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Number(), 429);
  }
  ScreenRes small;
  EXPECT_NO_THROW(small.Initialize(640 * 15, 15)) << "the small classes need no server";
}

TEST_F(ScreenResTest, AspectStretchesButtonsAndRefusesNonPositiveValues) {
  ScreenRes res;
  res.Initialize(800 * 15, 15);
  res.SetXAspect(2);
  // 1031.25 * 2 = 2062.5 becomes 2062, and the picture width 3000 * 2 gives 6000.
  EXPECT_EQ(res.CmdButtonWidth(), 2062);
  EXPECT_EQ(res.PicButtonWidth(), 6000);
  // A zero or negative aspect sets it back to 1 rather than keeping the earlier 2.
  res.SetXAspect(0);
  EXPECT_FLOAT_EQ(res.XAspect(), 1);
  res.SetYAspect(-3);
  EXPECT_FLOAT_EQ(res.YAspect(), 1);
  res.SetYAspect(1.5f);
  EXPECT_EQ(res.CmdButtonHeight(), 1012);  // 1012.5 to even
  res.Initialize(800 * 15, 15);
  EXPECT_FLOAT_EQ(res.XAspect(), 1);
}

TEST_F(ScreenResTest, SetAllSizesTheLabelsAndButtonsOfAForm) {
  class Window : public forms::Form {
   public:
    Window() : Form("Window") {}
    using Form::Add;
  } window;
  auto* label = window.Add<forms::Label>("lblHeading");
  auto* box = window.Add<forms::TextBox>("txtData");
  auto* frame = window.Add<forms::Frame>("fraMode");
  auto* option = window.Add<forms::OptionButton>("optMode", {}, frame);
  auto* button = window.Add<forms::CommandButton>("cmdNext", {0, 0, 1140, 350});
  auto* panel = window.Add<forms::PictureBox>("picAgent");
  panel->SetFontSize(7);
  ScreenRes res;
  res.Initialize(640 * 15, 15);
  // At 640 pixels the labels, text boxes, frames and option buttons, including one inside a frame,
  // get label size 10, while command buttons get 825 by 540 with font 8 but keep their position.
  res.SetAllLabels(window);
  res.SetAllCommands(window);
  for (forms::Control* control : std::initializer_list<forms::Control*>{label, box, frame, option}) {
    EXPECT_EQ(control->FontSize(), 10) << control->Name().toStdString();
  }
  EXPECT_EQ(panel->FontSize(), 7) << "picture boxes are left alone";
  EXPECT_EQ(button->Width(), 825);
  EXPECT_EQ(button->Height(), 540);
  EXPECT_EQ(button->FontSize(), 8);
  EXPECT_EQ(button->Left(), 0);
}

}  // namespace
}  // namespace corvimo::touch
