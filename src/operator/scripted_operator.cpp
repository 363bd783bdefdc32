#include "operator/scripted_operator.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <optional>
#include <utility>

#include "forms/form.h"
#include "forms/text_box.h"
#include "operator/window_actions.h"

namespace corvimo::scripted {

namespace {

const QString kWizard = QStringLiteral("FormBoltHole");
const QString kMessageBox = QStringLiteral("frmMessageBox");
const QString kKeypad = QStringLiteral("FormKeypad");
const QString kKeyboard = QStringLiteral("FormKeyboard");

const char* const kDigitKeys[10] = {"cmdZero", "cmdOne", "cmdTwo",   "cmdThree", "cmdFour",
                                    "cmdFive", "cmdSix", "cmdSeven", "cmdEight", "cmdNine"};

// The active window when it is the visible window of that name.
forms::Form* ActiveNamed(const QString& name) {
  forms::Form* form = ActiveForm();
  return form != nullptr && form->Name() == name && form->Visible() ? form : nullptr;
}

std::optional<Qt::Key> KeyNamed(const QString& name) {
  static const std::pair<const char*, Qt::Key> kKeys[] = {
      {"tab", Qt::Key_Tab},       {"return", Qt::Key_Return}, {"enter", Qt::Key_Return},
      {"escape", Qt::Key_Escape}, {"space", Qt::Key_Space},   {"backspace", Qt::Key_Backspace}};
  for (const auto& [text, key] : kKeys) {
    if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return key;
  }
  return std::nullopt;
}

}  // namespace

ScriptedOperator::ScriptedOperator(QObject* parent) : QObject(parent) {
  ticker_.setInterval(20);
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

bool ScriptedOperator::AddScript(const QStringList& lines, QString* error) {
  const std::size_t kept = steps_.size();
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty()) continue;
    QString why;
    if (!ParseLine(line, &why)) {
      steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(kept), steps_.end());
      if (error != nullptr) *error = QStringLiteral("line %1: %2: %3").arg(i + 1).arg(why, line);
      return false;
    }
  }
  return true;
}

bool ScriptedOperator::ParseLine(const QString& line, QString* error) {
  const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString command = words.value(0).toLower();
  bool isNumber = false;
  const int number = words.value(1).toInt(&isNumber);
  if (command == QLatin1String("page") || command == QLatin1String("answer")) {
    if (words.size() != 2 || !isNumber || number < 0) {
      *error = QStringLiteral("%1 takes one number").arg(command);
      return false;
    }
    if (command == QLatin1String("page")) {
      Add(line, [this, number] { return PageReady(number); });
    } else {
      Add(
          line, [this, number] { return StepAnswer(number); }, true);
    }
    return true;
  }
  if (command == QLatin1String("window")) {
    if (words.size() != 2) {
      *error = QStringLiteral("window takes a form name");
      return false;
    }
    const QString name = words[1];
    Add(
        line, [this, name] { return StepWindow(name); }, name == kMessageBox);
    return true;
  }
  if (command == QLatin1String("key")) {
    const std::optional<Qt::Key> key = KeyNamed(words.value(1));
    if (words.size() != 2 || !key) {
      *error = QStringLiteral("key takes Tab, Return, Escape, Space or Backspace");
      return false;
    }
    Add(
        line, [key] { return PressKey(*key); }, true);
    return true;
  }
  if (command == QLatin1String("keypad")) {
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
    const QString text = words.mid(1).join(QLatin1Char(' '));
    Add(line, [this, text] { return StepKeyboard(text); });
    return true;
  }
  if (command == QLatin1String("click")) {
    int index = -1;
    bool indexOk = true;
    if (words.size() == 3) index = words[2].toInt(&indexOk);
    if (words.size() < 2 || words.size() > 3 || !indexOk) {
      *error = QStringLiteral("click takes a control name and an optional index");
      return false;
    }
    const QString name = words[1];
    Add(line, [this, name, index] { return StepClick(name, index); });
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
    indexed = indexed && words.size() > 3;
    const QString text = words.mid(indexed ? 3 : 2).join(QLatin1Char(' '));
    Add(line, [this, command, name, index = indexed ? index : -1, text] {
      return StepEnter(command, name, index, text);
    });
    return true;
  }
  *error = QStringLiteral("unknown step \"%1\"").arg(words.value(0));
  return false;
}

ScriptedOperator& ScriptedOperator::On(int page, Work work) {
  Add(QStringLiteral("page %1 (work)").arg(page), [this, page, work = std::move(work)] {
    if (!PageReady(page)) return false;
    work(*wizard_);
    return true;
  });
  return *this;
}

ScriptedOperator& ScriptedOperator::Next(int page) {
  return On(page, [](forms::Form& form) { Click(form.FindControl(QStringLiteral("cmdNext"))); });
}

ScriptedOperator& ScriptedOperator::OnWindow(const QString& formName, Work work) {
  Add(
      QStringLiteral("window %1 (work)").arg(formName),
      [this, formName, work = std::move(work)] {
        if (!StepWindow(formName)) return false;
        work(*current_);
        return true;
      },
      formName == kMessageBox);
  return *this;
}

void ScriptedOperator::Start() {
  error_.clear();
  waiting_.start();
  ticker_.start();
}

void ScriptedOperator::Stop() {
  ticker_.stop();
  insideStep_.stop();
}

QString ScriptedOperator::Waiting() const { return steps_.empty() ? QString() : steps_.front().text; }

void ScriptedOperator::Fail(const QString& why) {
  forms::Form* form = ActiveForm();
  QString window = form != nullptr ? form->Name() : QStringLiteral("none");
  if (form != nullptr && form->Name() == kWizard)
    window += QStringLiteral(", page %1").arg(VisiblePanel(*form));
  error_ = QStringLiteral("%1 (active window: %2)").arg(why, window);
  ticker_.stop();
  insideStep_.stop();
  if (progress_) progress_(QStringLiteral("stopped: ") + error_);
  Q_EMIT failed(error_);
}

bool ScriptedOperator::ActsOnMessageBox(const Step& step, const forms::Form& box) const {
  // After "window frmMessageBox" the clicks act on that box.
  return step.forMessageBox || (current_ == &box && !currentWidget_.isNull());
}

bool ScriptedOperator::StoppedAtMessageBox(const Step& step) {
  if (!stopAtUnansweredBox_) return false;
  forms::Form* box = ActiveNamed(kMessageBox);
  if (box == nullptr || ActsOnMessageBox(step, *box)) return false;
  Fail(QStringLiteral("the agent showed a message box the script does not answer: ") +
       DescribeMessageBox(*box));
  return true;
}

void ScriptedOperator::TickInsideStep() {
  if (!busy_) return;
  forms::Form* box = ActiveNamed(kMessageBox);
  if (box == nullptr || steps_.empty() || ActsOnMessageBox(steps_.front(), *box)) return;
  // The box opened inside the running step's work (the Tab of an "enter"
  // whose value the window refuses): the step after it answers it from here.
  if (steps_.size() > 1 && ActsOnMessageBox(steps_[1], *box)) {
    const Step answer = steps_[1];
    if (answer.run()) {
      steps_.erase(steps_.begin() + 1);
      waiting_.restart();
      if (progress_) progress_(answer.text);
    }
    return;
  }
  if (stopAtUnansweredBox_) {
    Fail(QStringLiteral("the agent showed a message box the script does not answer: ") +
         DescribeMessageBox(*box));
  } else if (waiting_.elapsed() > stepTimeoutMs_) {
    Fail(QStringLiteral("gave up waiting: ") + steps_.front().text +
         QStringLiteral(", a message box is open: ") + DescribeMessageBox(*box));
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
  if (StoppedAtMessageBox(steps_.front())) return;
  busy_ = true;
  insideStep_.start();
  Step step = steps_.front();
  const bool done = step.run();
  insideStep_.stop();
  busy_ = false;
  // The step's work stopped the script.
  if (Failed()) return;
  if (!done) {
    if (waiting_.elapsed() > stepTimeoutMs_) Fail(QStringLiteral("gave up waiting: ") + step.text);
    return;
  }
  // One step per tick: the windows react first.
  if (!steps_.empty()) steps_.pop_front();
  waiting_.restart();
  if (progress_) progress_(step.text);
  if (steps_.empty()) {
    ticker_.stop();
    Q_EMIT finished();
  }
}

forms::Form* ScriptedOperator::Wizard() {
  forms::Form* active = ActiveForm();
  if (active != nullptr && active->Name() == kWizard) {
    wizard_ = active;
    wizardWidget_ = active->Widget();
  }
  if (wizardWidget_.isNull()) wizard_ = nullptr;
  return wizard_;
}

forms::Form* ScriptedOperator::Current() {
  if (currentWidget_.isNull()) current_ = nullptr;
  if (current_ != nullptr) return current_;
  forms::Form* active = ActiveForm();
  return active != nullptr ? active : Wizard();
}

void ScriptedOperator::SetCurrent(forms::Form* form) {
  current_ = form;
  currentWidget_ = form != nullptr ? form->Widget() : nullptr;
}

bool ScriptedOperator::PageReady(int page) {
  forms::Form* form = Wizard();
  if (form == nullptr || !forms::ModalForms().empty() || !form->Visible() || !form->Enabled() ||
      form->MousePointer() != forms::PointerShape::Default || VisiblePanel(*form) != page ||
      !Usable(form->FindControl(QStringLiteral("cmdCancel")))) {
    return false;
  }
  SetCurrent(form);
  return true;
}

forms::Control* ScriptedOperator::Find(forms::Form& form, const QString& name, int index) const {
  forms::Control* control = form.FindControl(name, index);
  return Usable(control) ? control : nullptr;
}

bool ScriptedOperator::StepWindow(const QString& name) {
  forms::Form* form = ActiveNamed(name);
  if (form == nullptr) return false;
  SetCurrent(form);
  return true;
}

bool ScriptedOperator::StepClick(const QString& name, int index) {
  forms::Form* form = Current();
  if (form == nullptr) return false;
  forms::Control* control = Find(*form, name, index);
  if (control == nullptr) return false;
  ClickLater(control);
  return true;
}

void ScriptedOperator::ClickLater(forms::Control* control) {
  // From a timer of its own: the click may not return before a modal
  // window it opens is closed again by a later step.
  QPointer<QWidget> widget = control->Widget();
  QTimer::singleShot(0, this, [control, widget] {
    if (!widget.isNull()) Click(control);
  });
}

bool ScriptedOperator::StepEnter(const QString& kind, const QString& name, int index, const QString& text) {
  forms::Form* form = Current();
  if (form == nullptr) return false;
  forms::Control* control = Find(*form, name, index);
  if (control == nullptr) return false;
  if (kind == QLatin1String("enter")) return Enter(control, text);
  if (kind == QLatin1String("replace")) {
    // Erased the way an operator does it: to the end, then backspace.
    control->SetFocus();
    QWidget* box =
        control->Widget()->focusProxy() != nullptr ? control->Widget()->focusProxy() : control->Widget();
    QTest::keyClick(box, Qt::Key_End);
    for (int i = 0; i < 24; ++i) QTest::keyClick(box, Qt::Key_Backspace);
  }
  return Type(control, text);
}

bool ScriptedOperator::StepKeypad(const QString& number) {
  // The keypad is answered in passing: the steps after it act on the window
  // that opened it again.
  forms::Form* active = ActiveNamed(kKeypad);
  if (active == nullptr) return false;
  forms::Form& keypad = *active;
  auto key = [&keypad](const QString& name) { return Click(keypad.FindControl(name)); };
  // Typing on the keypad starts from the box's number; the operator clears
  // it first.
  bool ok = key(QStringLiteral("cmdClear"));
  for (const QChar c : number) {
    if (c.isDigit()) {
      ok = ok && key(QString::fromLatin1(kDigitKeys[c.digitValue()]));
    } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
      ok = ok && key(QStringLiteral("cmdPeriod"));
    }
  }
  if (number.startsWith(QLatin1Char('-'))) ok = ok && key(QStringLiteral("cmdSign"));
  if (!ok) {
    Fail(QStringLiteral("the keypad lacks a key for ") + number);
    return false;
  }
  return key(QStringLiteral("cmdEnter"));
}

bool ScriptedOperator::StepKeyboard(const QString& text) {
  forms::Form* active = ActiveNamed(kKeyboard);
  if (active == nullptr) return false;
  forms::Form& keyboard = *active;
  // The keys as the operator reads them: a letter key types its letter, a
  // key of two characters its first, or its second after Shift.
  QHash<QString, forms::Control*> keys;
  for (int i = 0;; ++i) {
    forms::Control* key = keyboard.FindControl(QStringLiteral("cmdKey"), i);
    if (key == nullptr) break;
    if (Usable(key)) keys.insert(key->Tag(), key);
  }
  auto press = [&keys](const QString& tag) { return keys.contains(tag) && Click(keys.value(tag)); };
  bool ok = true;
  // What the keyboard starts with is erased first.
  auto* value = dynamic_cast<forms::TextBox*>(keyboard.FindControl(QStringLiteral("txtValue")));
  for (int i = value != nullptr ? static_cast<int>(value->Text().size()) : 0; ok && i > 0; --i) {
    ok = press(QStringLiteral("DELETE"));
  }
  for (const QChar c : text) {
    if (!ok) break;
    if (c == QLatin1Char(' ')) {
      ok = press(QStringLiteral("SPACE"));
      continue;
    }
    const QString upper = QString(c).toUpper();
    if (c.isLetter() && keys.contains(upper)) {
      const bool shifted = c.isUpper();
      ok = (!shifted || press(QStringLiteral("SHIFT"))) && press(upper) &&
           (!shifted || press(QStringLiteral("SHIFT")));
      continue;
    }
    ok = false;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
      const QString& tag = it.key();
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
  return press(QStringLiteral("ENTER"));
}

bool ScriptedOperator::StepAnswer(int button) {
  // Answered in passing, like the keypad. The box's buttons are
  // cmdButton(1) to cmdButton(3), left to right.
  forms::Form* box = ActiveNamed(kMessageBox);
  if (box == nullptr) return false;
  forms::Control* control = Find(*box, QStringLiteral("cmdButton"), button);
  if (control == nullptr) return false;
  ClickLater(control);
  return true;
}

}  // namespace corvimo::scripted
