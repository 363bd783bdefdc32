/*
 * Runs a queue of steps against the agent's windows, one per tick of ticker_. AddScript turns
 * script lines into steps through ParseLine, while On, Next and OnWindow add steps whose work runs
 * on the in-process widgets. Each step is a closure that returns false while its window or control
 * is not ready, so Tick retries it on later ticks until stepTimeoutMs_ has passed since waiting_
 * was last restarted. While a closure runs, busy_ is set and insideStep_ watches for message boxes
 * opened inside it. lastBox_ and answeredBox_ hold box ids, so that each box is told once and a
 * box just answered is not treated as unanswered.
 */
#include "operator/scripted_operator.h"

#include <QRegularExpression>
#include <optional>
#include <utility>

#include "forms/form.h"
#include "operator/widget_windows.h"
#include "operator/window_actions.h"

namespace corvimo::scripted {

namespace {

// Names of the keypad's digit keys, indexed by digit value: the digit 7 clicks cmdSeven.
const char* const kDigitKeys[10] = {"cmdZero", "cmdOne", "cmdTwo",   "cmdThree", "cmdFour",
                                    "cmdFive", "cmdSix", "cmdSeven", "cmdEight", "cmdNine"};

// Matches the word without regard to case, so "TAB" and "tab" both give Tab, and "enter" is
// another name for Return. Any other word gives nullopt, which ParseLine reports as an error.
std::optional<OperatorKey> KeyNamed(const QString& name) {
  static const std::pair<const char*, OperatorKey> kKeys[] = {
      {"tab", OperatorKey::Tab},      {"return", OperatorKey::Return},
      {"enter", OperatorKey::Return}, {"escape", OperatorKey::Escape},
      {"space", OperatorKey::Space},  {"backspace", OperatorKey::Backspace}};
  for (const auto& [text, key] : kKeys) {
    if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return key;
  }
  return std::nullopt;
}

}  // namespace

// Uses the in-process back end with a 20 ms tick.
ScriptedOperator::ScriptedOperator(QObject* parent)
    : ScriptedOperator(std::make_unique<WidgetWindows>(), 20, parent) {}

ScriptedOperator::ScriptedOperator(std::unique_ptr<WindowAccess> windows, int tickMs, QObject* parent)
    : QObject(parent), windows_(std::move(windows)) {
  // Null when the back end is not WidgetWindows. The steps of On() and OnWindow() then never
  // report done, so they fail at the step timeout.
  widgets_ = dynamic_cast<WidgetWindows*>(windows_.get());
  ticker_.setInterval(tickMs);
  connect(&ticker_, &QTimer::timeout, this, &ScriptedOperator::Tick);
  // A timer does not fire again while its own timeout runs, so a modal wait
  // inside a step's work is watched by a timer of its own.
  insideStep_.setInterval(20);
  connect(&insideStep_, &QTimer::timeout, this, &ScriptedOperator::TickInsideStep);
}

ScriptedOperator::~ScriptedOperator() = default;

void ScriptedOperator::Add(QString text, std::function<bool()> run, bool forMessageBox) {
  steps_.push_back({std::move(text), std::move(run), forMessageBox});
}

// Steps are appended as each line is read. On a bad line, everything this call added is erased
// back to the count kept at entry, and steps added earlier stay.
bool ScriptedOperator::AddScript(const QStringList& lines, QString* error) {
  const std::size_t kept = steps_.size();
  for (int i = 0; i < lines.size(); ++i) {
    // Everything from the first '#' on is dropped, so "click cmdNext  # go on" becomes "click
    // cmdNext", and no text step can hold a '#'.
    const QString line = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty()) continue;
    QString why;
    if (!ParseLine(line, &why)) {
      steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(kept), steps_.end());
      // The line number starts at 1 and counts blank and comment lines, so it matches the script
      // as written.
      if (error != nullptr) *error = QStringLiteral("line %1: %2: %3").arg(i + 1).arg(why, line);
      return false;
    }
  }
  return true;
}

// Splits on spaces and drops empty words, so the command word's case does not matter. The second
// word is read as a number up front for the commands that take one, and each branch checks its own
// word count before adding a step.
bool ScriptedOperator::ParseLine(const QString& line, QString* error) {
  const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString command = words.value(0).toLower();
  bool isNumber = false;
  // A missing second word gives an empty string, which fails toInt and leaves isNumber false.
  const int number = words.value(1).toInt(&isNumber);
  if (command == QLatin1String("page") || command == QLatin1String("answer")) {
    if (words.size() != 2 || !isNumber || number < 0) {
      *error = QStringLiteral("%1 takes one number").arg(command);
      return false;
    }
    if (command == QLatin1String("page")) {
      // Done as soon as the back end reports that wizard page ready.
      Add(line, [this, number] { return windows_->PageReady(number); });
    } else {
      // Answered in passing, like the keypad. The box's buttons are
      // cmdButton(1) to cmdButton(3), left to right.
      Add(
          line,
          [this, number] {
            // Done only once the message box is active and its button was found: "answer 2" clicks
            // cmdButton with index 2.
            return windows_->WindowActive(kMessageBoxForm) &&
                   windows_->Click({QStringLiteral("cmdButton"), number}, kMessageBoxForm);
          },
          true);
    }
    return true;
  }
  if (command == QLatin1String("window")) {
    if (words.size() != 2) {
      *error = QStringLiteral("window takes a form name");
      return false;
    }
    const QString name = words[1];
    // A window step selects the form for the steps after it. When it names the message box, the
    // step is flagged as acting on it, so that box does not count as unanswered.
    Add(
        line, [this, name] { return windows_->WindowActive(name, true); }, name == kMessageBoxForm);
    return true;
  }
  if (command == QLatin1String("key")) {
    const std::optional<OperatorKey> key = KeyNamed(words.value(1));
    if (words.size() != 2 || !key) {
      *error = QStringLiteral("key takes Tab, Return, Escape, Space or Backspace");
      return false;
    }
    Add(
        line, [this, key] { return windows_->PressKey(*key); }, true);
    return true;
  }
  if (command == QLatin1String("keypad")) {
    // Accepts an optional minus sign, then digits, with at most one '.' or ',' as the decimal
    // mark, e.g. "-12,5".
    static const QRegularExpression kNumber(QStringLiteral("^-?[0-9]*([.,][0-9]*)?$"));
    if (words.size() != 2 || !kNumber.match(words[1]).hasMatch()) {
      *error = QStringLiteral("keypad takes a number");
      return false;
    }
    const QString value = words[1];
    Add(line, [this, value] { return StepKeypad(value); });
    return true;
  }
  if (command == QLatin1String("keyboard")) {
    if (words.size() < 2) {
      *error = QStringLiteral("keyboard takes a text");
      return false;
    }
    // The rest of the line is joined again with single spaces, so a run of spaces inside the text
    // becomes one space.
    const QString text = words.mid(1).join(QLatin1Char(' '));
    Add(line, [this, text] { return StepKeyboard(text); });
    return true;
  }
  if (command == QLatin1String("click")) {
    int index = -1;
    bool indexOk = true;
    // Without a third word the index stays -1. A third word that is not a number is rejected.
    if (words.size() == 3) index = words[2].toInt(&indexOk);
    if (words.size() < 2 || words.size() > 3 || !indexOk) {
      *error = QStringLiteral("click takes a control name and an optional index");
      return false;
    }
    const QString name = words[1];
    Add(line, [this, name, index] { return windows_->Click({name, index}); });
    return true;
  }
  if (command == QLatin1String("type") || command == QLatin1String("replace") ||
      command == QLatin1String("enter")) {
    if (words.size() < 3) {
      *error = QStringLiteral("%1 takes a control name, an optional index and a text").arg(command);
      return false;
    }
    const QString name = words[1];
    // A number after the name is an index when text follows it.
    bool indexed = false;
    const int index = words[2].toInt(&indexed);
    // For "enter txtParam 0 6" the 0 is index 0 and the text is "6". For "type txtQty 5" there are
    // only three words, so 5 is the text and the index is -1.
    indexed = indexed && words.size() > 3;
    const QString text = words.mid(indexed ? 3 : 2).join(QLatin1Char(' '));
    const FillKind kind = command == QLatin1String("enter")     ? FillKind::Enter
                          : command == QLatin1String("replace") ? FillKind::Replace
                                                                : FillKind::Type;
    Add(line, [this, kind, name, index = indexed ? index : -1, text] {
      return windows_->Fill(kind, {name, index}, text);
    });
    return true;
  }
  *error = QStringLiteral("unknown step \"%1\"").arg(words.value(0));
  return false;
}

// The step's text names the page, so Waiting() and failure messages show what is waited for. The
// work runs only once that wizard page is ready, on the wizard form.
ScriptedOperator& ScriptedOperator::On(int page, Work work) {
  Add(QStringLiteral("page %1 (work)").arg(page), [this, page, work = std::move(work)] {
    if (widgets_ == nullptr || !widgets_->PageReady(page)) return false;
    work(*widgets_->Wizard());
    return true;
  });
  return *this;
}

ScriptedOperator& ScriptedOperator::Next(int page) {
  // Next is an On() step whose work clicks the page's cmdNext control.
  return On(page, [](forms::Form& form) { Click(form.FindControl(QStringLiteral("cmdNext"))); });
}

ScriptedOperator& ScriptedOperator::OnWindow(const QString& formName, Work work) {
  Add(
      QStringLiteral("window %1 (work)").arg(formName),
      [this, formName, work = std::move(work)] {
        // Passing true selects the form, so Current() hands it to the work.
        if (widgets_ == nullptr || !widgets_->WindowActive(formName, true)) return false;
        work(*widgets_->Current());
        return true;
      },
      formName == kMessageBoxForm);
  return *this;
}

// Clears an earlier failure so Failed() reads false again, and restarts the wait so the first step
// gets its whole timeout. Steps already queued are kept.
void ScriptedOperator::Start() {
  error_.clear();
  waiting_.start();
  ticker_.start();
}

// Steps stay queued, so a later Start() goes on with the step that was being waited for.
void ScriptedOperator::Stop() {
  ticker_.stop();
  insideStep_.stop();
}

QString ScriptedOperator::Waiting() const { return steps_.empty() ? QString() : steps_.front().text; }

void ScriptedOperator::Fail(const QString& why) {
  // The active window's description is added so a failure shows where the agent stood, for the
  // in-process back end the form name and, for the wizard, its page.
  error_ = QStringLiteral("%1 (active window: %2)").arg(why, windows_->DescribeActiveWindow());
  ticker_.stop();
  insideStep_.stop();
  // progress_ hears of the stop before failed is emitted.
  if (progress_) progress_(QStringLiteral("stopped: ") + error_);
  Q_EMIT failed(error_);
}

bool ScriptedOperator::ActsOnMessageBox(const Step& step) {
  // After "window frmMessageBox" the clicks act on that box.
  return step.forMessageBox || windows_->SelectedWindow() == kMessageBoxForm;
}

// Each box id is told once, because lastBox_ keeps the last id told. A moment with no box clears
// answeredBox_, so a later box is no longer excused.
void ScriptedOperator::NoticeMessageBox() {
  const std::optional<MessageBoxSeen> box = windows_->ActiveMessageBox();
  if (!box) {
    answeredBox_.clear();
    return;
  }
  if (box->id != lastBox_ && boxSeen_) boxSeen_(box->text);
  lastBox_ = box->id;
}

// True only in the stop-at-unanswered mode, when a box is up, the step waited for does not act on
// it, and it is not the box a step has just answered.
bool ScriptedOperator::StoppedAtMessageBox(const Step& step) {
  if (!stopAtUnansweredBox_) return false;
  const std::optional<MessageBoxSeen> box = windows_->ActiveMessageBox();
  // A box just answered may still show for a moment in another process.
  if (!box || ActsOnMessageBox(step) || box->id == answeredBox_) return false;
  Fail(QStringLiteral("the agent showed a message box the script does not answer: ") + box->text);
  return true;
}

// Runs from insideStep_ while Tick is inside a step's run(). With busy_ false no step is running,
// so there is nothing to watch.
void ScriptedOperator::TickInsideStep() {
  if (!busy_) return;
  windows_->Refresh();
  NoticeMessageBox();
  const std::optional<MessageBoxSeen> box = windows_->ActiveMessageBox();
  if (!box || steps_.empty() || ActsOnMessageBox(steps_.front())) return;
  // The box opened inside the running step's work (the Tab of an "enter"
  // whose value the window refuses): the step after it answers it from here.
  if (steps_.size() > 1 && ActsOnMessageBox(steps_[1])) {
    // A copy, because its text is still needed after the step is erased from the deque.
    const Step answer = steps_[1];
    if (answer.run()) {
      steps_.erase(steps_.begin() + 1);
      waiting_.restart();
      if (progress_) progress_(answer.text);
      windows_->SendInput();
    }
    return;
  }
  // With no answer step next, the box either stops the script at once or, when others may answer
  // it, is waited out until the step's time runs out.
  if (stopAtUnansweredBox_) {
    Fail(QStringLiteral("the agent showed a message box the script does not answer: ") + box->text);
  } else if (waiting_.elapsed() > stepTimeoutMs_) {
    Fail(QStringLiteral("gave up waiting: ") + steps_.front().text +
         QStringLiteral(", a message box is open: ") + box->text);
  }
}

void ScriptedOperator::Tick() {
  // A step's work may wait in a modal window of its own; the next step must
  // not start inside it.
  if (busy_) return;
  if (steps_.empty()) {
    ticker_.stop();
    Q_EMIT finished();
    return;
  }
  // The windows are looked at afresh before each attempt, so the step sees their current state.
  windows_->Refresh();
  NoticeMessageBox();
  if (StoppedAtMessageBox(steps_.front())) return;
  busy_ = true;
  insideStep_.start();
  // A copy: while run() waits, TickInsideStep may erase the step after it, and erasing from the
  // middle of a deque invalidates references to the front.
  Step step = steps_.front();
  // The box showing before an answering step runs is remembered. Once the step succeeds, that box
  // is excused while it lingers.
  const std::optional<MessageBoxSeen> before =
      step.forMessageBox ? windows_->ActiveMessageBox() : std::nullopt;
  // run() may return only after nested event loops have run other ticks of insideStep_.
  const bool done = step.run();
  if (done && before) answeredBox_ = before->id;
  insideStep_.stop();
  busy_ = false;
  // The step's work stopped the script.
  if (Failed()) return;
  // Not done yet: the step is retried next tick until its time, counted from waiting_'s last
  // restart, has passed.
  if (!done) {
    if (waiting_.elapsed() > stepTimeoutMs_) Fail(QStringLiteral("gave up waiting: ") + step.text);
    return;
  }
  // One step per tick: the windows react first.
  if (!steps_.empty()) steps_.pop_front();
  waiting_.restart();
  if (progress_) progress_(step.text);
  // A false from SendInput fails the script even though the step itself was done.
  if (!windows_->SendInput()) {
    Fail(QStringLiteral("the keys and clicks of this step could not be sent: ") + step.text);
    return;
  }
  // Reporting finished at once saves a tick. The empty check at the top of Tick covers a queue
  // that was empty from the start.
  if (steps_.empty()) {
    ticker_.stop();
    Q_EMIT finished();
  }
}

// For "-12.5" this clicks cmdClear, cmdOne, cmdTwo, cmdPeriod, cmdFive, then cmdSign after the
// digits, then cmdEnter. The '-' itself presses nothing in the loop.
bool ScriptedOperator::StepKeypad(const QString& number) {
  // The keypad is answered in passing: the steps after it act on the window
  // that opened it again.
  if (!windows_->WindowActive(kKeypadForm)) return false;
  auto key = [this](const QString& name) { return windows_->ClickKeypadKey(name); };
  // Typing on the keypad starts from the box's number; the operator clears
  // it first.
  bool ok = key(QStringLiteral("cmdClear"));
  for (const QChar c : number) {
    if (c.isDigit()) {
      // ok && short-circuits, so after the first key that fails no further keys are clicked.
      ok = ok && key(QString::fromLatin1(kDigitKeys[c.digitValue()]));
    } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
      ok = ok && key(QStringLiteral("cmdPeriod"));
    }
  }
  if (number.startsWith(QLatin1Char('-'))) ok = ok && key(QStringLiteral("cmdSign"));
  // A missing key stops the script instead of being retried, since the keypad is already up. Tick
  // sees Failed() after this false and does not count it as a wait.
  if (!ok) {
    Fail(QStringLiteral("the keypad lacks a key for ") + number);
    return false;
  }
  return key(QStringLiteral("cmdEnter"));
}

bool ScriptedOperator::StepKeyboard(const QString& text) {
  if (!windows_->WindowActive(kKeyboardForm)) return false;
  // The keys as the operator reads them: a letter key types its letter, a
  // key of two characters its first, or its second after Shift.
  const QStringList tags = windows_->KeyboardTags();
  auto press = [this, &tags](const QString& tag) {
    return tags.contains(tag) && windows_->ClickKeyboardKey(tag);
  };
  bool ok = true;
  // What the keyboard starts with is erased first.
  for (int i = windows_->KeyboardTextLength(); ok && i > 0; --i) ok = press(QStringLiteral("DELETE"));
  for (const QChar c : text) {
    if (!ok) break;
    if (c == QLatin1Char(' ')) {
      ok = press(QStringLiteral("SPACE"));
      continue;
    }
    const QString upper = QString(c).toUpper();
    // A letter with its own key: an upper-case letter is typed as SHIFT, the key, SHIFT, so "Ab"
    // presses SHIFT, A, SHIFT, B.
    if (c.isLetter() && tags.contains(upper)) {
      const bool shifted = c.isUpper();
      ok = (!shifted || press(QStringLiteral("SHIFT"))) && press(upper) &&
           (!shifted || press(QStringLiteral("SHIFT")));
      continue;
    }
    ok = false;
    // Any other character needs a two-character tag, and the first matching tag wins. With a tag
    // "1!", '1' presses it alone and '!' presses SHIFT, it, SHIFT. With no matching tag, ok stays
    // false.
    for (const QString& tag : tags) {
      if (tag.size() != 2) continue;
      if (tag.at(0) == c) {
        ok = press(tag);
      } else if (tag.at(1) == c) {
        ok = press(QStringLiteral("SHIFT")) && press(tag) && press(QStringLiteral("SHIFT"));
      } else {
        continue;
      }
      break;
    }
  }
  if (!ok) {
    Fail(QStringLiteral("the keyboard lacks a key for ") + text);
    return false;
  }
  // ENTER is pressed only after every character was typed.
  return press(QStringLiteral("ENTER"));
}

}  // namespace corvimo::scripted
