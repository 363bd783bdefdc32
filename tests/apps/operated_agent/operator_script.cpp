/*
 * Runs the script one accepted line per timer tick against whichever form is active. Start arms a
 * 20 ms ticker and a stopwatch. Tick strips comments and blank lines, then hands the next line's
 * words to Step, which says whether the window was ready. An unready step is retried on later
 * ticks until the stopwatch passes 30 s; then Fail prints the line number and the active window
 * (and its wizard page) and stops the ticker.
 */
#include "operator_script.h"

#include "forms/form.h"
#include "forms/screen.h"
#include "support/modal_answers.h"
#include "wizard/form_bolt_hole.h"

#include <QTest>

#include <cstdio>

namespace corvimo::operated {
namespace {

constexpr int kStepTimeoutMs = 30000;

forms::Form* ActiveWindow() { return forms::Screen::ActiveForm(); }

}  // namespace

OperatorScript::OperatorScript(QStringList lines, QObject* parent) : QObject(parent), lines_(std::move(lines)) {
  ticker_.setInterval(20);
  connect(&ticker_, &QTimer::timeout, this, &OperatorScript::Tick);
}

void OperatorScript::Start() {
  waiting_.start();
  ticker_.start();
}

void OperatorScript::Fail(const QString& why) {
  forms::Form* form = ActiveWindow();
  const auto* wizard = dynamic_cast<wizard::FormBoltHole*>(form);
  std::fprintf(stderr, "operator: line %d: %s (active window: %s%s)\n", next_ + 1, qPrintable(why),
               form != nullptr ? qPrintable(form->Name()) : "none",
               wizard != nullptr ? qPrintable(QStringLiteral(", page %1").arg(wizard->CurrentPage())) : "");
  ticker_.stop();
}

void OperatorScript::Tick() {
  while (next_ < lines_.size()) {
    // Everything from the first '#' on is dropped, so "click cmdNext # go on" becomes "click
    // cmdNext"; a line that is only a comment ends up empty and is skipped within the same tick.
    const QString line = lines_[next_].section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty()) {
      ++next_;
      continue;
    }
    if (!Step(line.split(QLatin1Char(' '), Qt::SkipEmptyParts))) {
      // A false Step leaves next_ where it is, so the same line is tried again on the next tick.
      if (waiting_.elapsed() > kStepTimeoutMs) Fail(QStringLiteral("gave up waiting: ") + line);
      return;
    }
    std::fprintf(stderr, "operator: %s\n", qPrintable(line));
    ++next_;
    waiting_.restart();
    return;  // one step per tick: the windows react first
  }
  ticker_.stop();
}

bool OperatorScript::Step(const QStringList& words) {
  const QString command = words.value(0);
  if (command == QLatin1String("page")) {
    auto* wizard = dynamic_cast<wizard::FormBoltHole*>(ActiveWindow());
    // A missing page number reads as 0, so a bare "page" waits for page 0.
    return wizard != nullptr && wizard->Visible() && wizard->CurrentPage() == words.value(1).toInt() &&
           wizard->Enabled() && wizard->MousePointer() == forms::PointerShape::Default;
  }
  if (command == QLatin1String("window")) {
    forms::Form* form = ActiveWindow();
    return form != nullptr && form->Name() == words.value(1) && form->Visible();
  }
  if (command == QLatin1String("click") || command == QLatin1String("type") || command == QLatin1String("replace")) {
    forms::Form* form = ActiveWindow();
    if (form == nullptr) return false;
    bool indexed = false;
    // A third word that parses as a number is a control-array index; otherwise -1 is passed and
    // that word, if any, starts the text.
    const int index = words.value(2).toInt(&indexed);
    forms::Control* control = form->FindControl(words.value(1), indexed ? index : -1);
    if (control == nullptr || !control->Enabled() || !control->Visible()) return false;
    if (command == QLatin1String("click")) {
      // From a timer of its own: the click may not return before a modal
      // window it opens is closed again by a later step.
      QTimer::singleShot(0, this, [control] { test::Click(control); });
    } else {
      // For "type txtName 0 BC7" the text is "BC7". Runs of spaces come back as one, since empty
      // parts were skipped.
      const QString text = words.mid(indexed ? 3 : 2).join(QLatin1Char(' '));
      const bool erase = command == QLatin1String("replace");
      QTimer::singleShot(0, this, [control, text, erase] {
        if (erase) {
          // Erased the way an operator does it: to the end, then backspace.
          control->SetFocus();
          QWidget* box = control->Widget()->focusProxy() != nullptr ? control->Widget()->focusProxy()
                                                                    : control->Widget();
          QTest::keyClick(box, Qt::Key_End);
          for (int i = 0; i < 24; ++i) QTest::keyClick(box, Qt::Key_Backspace);
        }
        test::Type(control, text);
      });
    }
    // Done once the action is posted, not once it ran; the next line waits for a later tick.
    return true;
  }
  Fail(QStringLiteral("unknown command ") + command);
  return false;
}

}  // namespace corvimo::operated
