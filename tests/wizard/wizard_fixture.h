#pragma once

#include "forms/forms.h"
#include "recording_agent.h"
#include "support/context_server_stub.h"
#include "support/modal_answers.h"
#include "support/scoped_class.h"
#include "support/scoped_registry.h"
#include "sys/locale.h"
#include "text/string_res.h"
#include "wizard/form_bolt_hole.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The wizard window as the operator meets it: created and initialized as the
// agent does it, shown, and driven page by page with PageLoad as the step
// machine drives it. Behind it a recording agent with a real feature command
// library of the simulated host.
namespace corvimo::wizard::test {

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::Screen::SetForTesting(800, 600, 15);
    forms::ResetBeepCount();
    sys::SetUserLocaleForTesting(1033, QLatin1Char('.'));
    text::InitStringRes();
    text::SetResLanguage(1033);
    agent_ = RecordingAgent::Create();
  }

  void TearDown() override {
    form_.reset();
    forms::DoEvents();
    text::ResetStringResForTesting();
    sys::SetUserLocaleForTesting(0, QChar());
    forms::Screen::ResetForTesting();
  }

  // Creates the window, initializes it for the agent and shows it, as the
  // agent's Initialize and the step machine do.
  void Open(bool large = false, std::int32_t language = 1033) {
    form_ = std::make_unique<FormBoltHole>();
    bool touch = agent_->touch;
    ASSERT_TRUE(form_->Initialize(agent_, language, large, touch));
    form_->Show();
    ASSERT_TRUE(corvimo::test::WaitForActive(*form_));
  }

  // Loads the page of a step as the step machine does: Back is allowed on
  // every page after the first.
  void Load(std::int16_t step) {
    agent_->okToBack = step != 1;
    form_->PageLoad(step);
  }

  template <class T = forms::Control>
  T* Find(const char* name, int index = -1) const {
    auto* control = dynamic_cast<T*>(form_->FindControl(QString::fromLatin1(name), index));
    EXPECT_NE(control, nullptr) << name << "(" << index << ")";
    return control;
  }
  forms::TextBox* Param(int i) const { return Find<forms::TextBox>("txtParam", i); }
  forms::TextBox* Data(int i) const { return Find<forms::TextBox>("txtData", i); }
  forms::CommandButton* Button(const char* name) const { return Find<forms::CommandButton>(name); }
  forms::OptionButton* Option(const char* name, int i) const { return Find<forms::OptionButton>(name, i); }
  QString Caption(const char* label, int i) const { return Find<forms::Label>(label, i)->Caption(); }

  // The one page panel shown; -1 when none or more than one is.
  int VisiblePage() const {
    int shown = -1;
    for (int i = 0; i < 8; ++i) {
      if (!Find<forms::PictureBox>("picAgent", i)->Visible()) continue;
      if (shown != -1) return -1;
      shown = i;
    }
    return shown;
  }

  // Types into a box as the operator does (it gets the focus, which selects
  // its text), then leaves it with Tab.
  static void Enter(forms::TextBox* box, const QString& text) {
    corvimo::test::Type(box, text);
    corvimo::test::PressKey(Qt::Key_Tab);
  }

  static void SetLibraryTolerances(const automation::ObjectRef& library, const char* key, double plus,
                                   double minus) {
    automation::Call(library, QStringLiteral("SetBPTolerances"),
                     {automation::Variant(QString::fromLatin1(key)), automation::Variant(plus),
                      automation::Variant(minus)});
  }

  // The user's registry: empty, so no help file and no host installation.
  corvimo::test::ScopedRegistry registry_;
  // Screens other than 640 and 800 pixels ask the host's context server.
  corvimo::test::ContextServerStub contextServer_;
  corvimo::test::ScopedHostClasses hostClasses_;  // before the agent, whose library is one of them
  std::shared_ptr<RecordingAgent> agent_;
  std::unique_ptr<FormBoltHole> form_;
};

}  // namespace corvimo::wizard::test
