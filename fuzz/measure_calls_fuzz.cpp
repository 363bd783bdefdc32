// links: corvimo_agent corvimo_host corvimo_operator corvimo_report corvimo_touch corvimo_text corvimo_platform corvimo_forms corvimo_sys corvimo_automation Qt6::Widgets Qt6::Test
// Plays a host that calls the agent in ways nobody planned. Each input is a
// sequence of actions (see Action below): calls on "Corvimo.Measure" and on
// every object it handed out, by any name, of any call kind, with arguments
// of every automation kind; operator input on whatever window is showing
// (click, type, keys, close); the event loop let run; the keypad, keyboard
// and report layout model used on their own. The actions run from a timer,
// so the ones after a call that waits (the wizard's job, a command, a modal
// window) run inside that wait, as a host's and an operator's would. When
// the input is used up, a fallback closes the windows still open, cancels
// and terminates the agent, so every wait ends.
//
// What a host relies on, checked after every call:
//  - an error a member raises is an automation error with a number and a
//    source, never anything else;
//  - once the host called Terminate, no call reaches the host (its context,
//    core data, feature library or context server) unless the host hands
//    the agent its context again through Initialize;
//  - the installation's hive parses and every INI file in it is whole.
// Objects handed out stay callable: a call on one works or raises an
// automation error (a freed object is the sanitizer's finding).
#include "agent/measure.h"
#include "automation/collection.h"
#include "automation/class_registry.h"
#include "automation/error.h"
#include "forms/event_loop.h"
#include "forms/form.h"
#include "forms/handler_errors.h"
#include "forms/screen.h"
#include "host/context.h"
#include "host/context_server.h"
#include "host/core_data.h"
#include "host/feature_library.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "operator/window_actions.h"
#include "platform/help.h"
#include "report/rpt_results.h"
#include "sys/help_viewer.h"
#include "sys/program_folder.h"
#include "sys/reg_file.h"
#include "text/message_box.h"
#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

using corvimo::automation::Args;
using corvimo::automation::AutomationError;
using corvimo::automation::CallKind;
using corvimo::automation::Dispatch;
using corvimo::automation::ObjectRef;
using corvimo::automation::SafeArray;
using corvimo::automation::Variant;
namespace forms = corvimo::forms;
namespace host = corvimo::host;

// MEASURE_CALLS_TRACE=1 writes every action to stderr, to follow an input.
void Trace(const QString& line) {
  static const bool on = qEnvironmentVariableIsSet("MEASURE_CALLS_TRACE");
  if (on) std::fprintf(stderr, "  %s\n", qPrintable(line.left(200)));
}

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "measure_calls_fuzz: %s\n", qPrintable(what));
  std::abort();
}

// The input, read from the front: a byte at a time, 0 once it is used up.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  QByteArray Bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(pos_, size_));
    QByteArray bytes(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
    pos_ += n;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// What the checks need to know of the session.
struct Watch {
  bool terminated = false;              // the host called Terminate
  int handingContext = 0;               // inside the host's Initialize call
  const Dispatch* hostCalls = nullptr;  // the host object the host itself calls now
  int insideHost = 0;                   // host code runs: its calls among its objects are its own
};
Watch g_watch;

// A host object as the agent sees it: every call is checked against the
// watch before it reaches the object.
class WatchedHostObject final : public Dispatch {
 public:
  WatchedHostObject(QString name, ObjectRef inner) : name_(std::move(name)), inner_(std::move(inner)) {}
  Variant Invoke(const QString& member, CallKind kind, Args& args) override {
    // The host calling an object it got from the agent is the host's own
    // business; only that one call, not what it sets off, is let through.
    const bool fromHost = g_watch.hostCalls == this;
    g_watch.hostCalls = nullptr;
    if (g_watch.terminated && g_watch.handingContext == 0 && g_watch.insideHost == 0 && !fromHost) {
      Fail(QStringLiteral("%1.%2 called after the host terminated the agent").arg(name_, member));
    }
    ++g_watch.insideHost;
    struct Leave {
      ~Leave() { --g_watch.insideHost; }
    } leave;
    return inner_->Invoke(member, kind, args);
  }
  int DispId(const QString& member, CallKind kind) const override { return inner_->DispId(member, kind); }

 private:
  QString name_;
  ObjectRef inner_;
};

void WatchClass(const char* progId) {
  const QString name = QString::fromLatin1(progId);
  const auto factory = corvimo::automation::RegisteredFactory(name);
  if (!factory) Fail(QStringLiteral("the host registered no class %1").arg(name));
  corvimo::automation::RegisterClass(name, [name, inner = *factory] {
    return std::make_shared<WatchedHostObject>(name, inner());
  });
}

// ---------------------------------------------------------------------------
// Files of the installation

// An INI file the way the installation and the agent write it: UTF-8 lines,
// each blank, a comment, a section header or an entry, the last one ended.
bool IniWhole(const QByteArray& bytes) {
  if (bytes.isEmpty()) return true;
  if (!bytes.endsWith('\n')) return false;
  for (QByteArray line : bytes.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') ? !line.contains(']') : !line.contains('=')) return false;
  }
  return true;
}

void CheckFiles(const QString& folder, const char* after) {
  QDirIterator it(folder, {QStringLiteral("*.reg"), QStringLiteral("*.ini"), QStringLiteral("*.INI")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1 cannot be read after %2").arg(path, after));
    const QByteArray bytes = file.readAll();
    if (path.endsWith(QLatin1String(".reg"))) {
      corvimo::sys::RegFile hive;
      QString error;
      if (!corvimo::sys::RegFile::Parse(bytes, hive, &error)) {
        Fail(QStringLiteral("the hive %1 does not parse after %2: %3").arg(path, after, error));
      }
    } else if (!IniWhole(bytes)) {
      Fail(QStringLiteral("the INI file %1 is not whole after %2").arg(path, after));
    }
  }
}

// ---------------------------------------------------------------------------
// Values

QString Word(Input& in) {
  static const char* const kWords[] = {
      "CIRCLE", "RECTANGLE", "rectangle", "/A RECTANGLE", "RECTANGLE =", "", "1", "-1", "0", "4", "6", "10",
      "100", "0.05", "1e308", "-0", "NaN", "XY", "ZX", "int", "ext", "DIAMETER+TOL", "x+tol", "1-TOL", "TP+TOL",
      "FM+TOL", "R-TOL", "TOUCHSCREEN", "LARGEFORMAT", "DCCAvailable", "True", "false", "&H7FFF", "\t\r\n"};
  const std::uint8_t pick = in.Byte();
  if (pick < std::size(kWords) * 4) return QString::fromUtf8(kWords[pick % std::size(kWords)]);
  switch (pick % 4) {
    case 0:
      return QString(65536 + in.Byte(), QLatin1Char(in.Byte() % 2 ? '9' : 'A'));  // huge
    case 1:
      return QString(in.Byte() + 1, QChar(0x00e9));
    default:
      return QString::fromUtf8(in.Bytes(in.Byte() % 40));  // any bytes, as UTF-8 or not
  }
}

double DoubleAtLimit(std::uint8_t pick) {
  constexpr double kTable[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.05,
                               100.0,
                               25.4,
                               32767.5,
                               -32768.5,
                               2147483647.5,
                               1e308,
                               -1e308,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::lowest(),
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::epsilon(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN()};
  return kTable[pick % std::size(kTable)];
}

// ---------------------------------------------------------------------------
// The session: a host, its installation, the agent and what it handed out.

class Session {
 public:
  Session(const QString& folder, std::uint8_t options);
  ~Session();

  // Runs the input to its end and the fallback after it; returns once no
  // wait of the agent is open any more.
  void Run(Input& in);

 private:
  void Schedule();
  void Tick();
  void Act(Input& in);
  void CallMember(Input& in);
  void OperateWindow(Input& in);
  void UseReportLayout(Input& in);
  bool FallbackStep();
  Variant Argument(Input& in, int depth = 0);
  ObjectRef Object(Input& in);
  void Keep(const Variant& value);
  void Invoke(const ObjectRef& target, const QString& member, CallKind kind, Args& args, bool onAgent);

  QObject timers_;  // the session's turns end with it
  QString folder_;
  std::optional<host::Installation> installation_;
  std::unique_ptr<host::SimulatedHost> host_;
  ObjectRef agent_;
  ObjectRef context_;  // the context as the agent sees it: watched
  std::vector<ObjectRef> handedOut_;
  corvimo::report::RptResults layout_;
  Input* in_ = nullptr;
  int depth_ = 0;
  int idleTurns_ = 0;
  bool idleUntilModal_ = false;
  int fallbackSteps_ = 0;
  bool fallbackDone_ = false;
};

Session::Session(const QString& folder, std::uint8_t options) : folder_(folder) {
  host::InstallationOptions install;
  install.withClassRegistry = false;
  install.writeHelpFiles = (options & 0x40) != 0;
  if (options & 0x20) install.programEntries[QStringLiteral("MeasureWizard")][QStringLiteral("Mode")] = QStringLiteral("1");
  if (options & 0x80) install.defaultLanguage = QStringLiteral("1031");
  QString error;
  installation_ = host::LayOutInstallation(folder_, install, &error);
  if (!installation_) Fail(QStringLiteral("no installation: %1").arg(error));
  qputenv("CORVIMO_REGISTRY", QFile::encodeName(installation_->registryFile));
  CheckFiles(folder_, "laying out the installation");

  host::SimulatedHostOptions hostOptions;
  hostOptions.context.touchScreen = (options & 0x01) != 0;
  hostOptions.context.largeFormat = (options & 0x02) != 0;
  hostOptions.context.completeInsidePost = (options & 0x04) != 0;
  hostOptions.context.language = (options & 0x08) ? 1031 : ((options & 0x80) ? 0 : 1033);
  if (options & 0x10) hostOptions.part = host::Part::DefaultRectangle();
  host_ = std::make_unique<host::SimulatedHost>(&*installation_, hostOptions);
  for (const char* progId : {host::kCoreDataProgId, host::kFeatureLibraryProgId, host::kContextServerProgId}) {
    WatchClass(progId);
  }
  corvimo::agent::RegisterMeasureClass();
  agent_ = corvimo::automation::CreateObject(QString::fromLatin1(corvimo::agent::kMeasureProgId));
  host_->Context()->SetAgent(agent_);
  context_ = std::make_shared<WatchedHostObject>(QStringLiteral("Context"), host_->ContextObject());
}

Session::~Session() {
  handedOut_.clear();
  context_.reset();
  // The host lets go of the agent last: whatever it still held goes with it,
  // and nothing of that may reach the host.
  g_watch.terminated = true;
  agent_.reset();
  forms::DoEvents();
  host_.reset();
  forms::DoEvents();
  CheckFiles(folder_, "the session's end");
}

void Session::Run(Input& in) {
  in_ = &in;
  Schedule();
  forms::WaitUntil([this] { return fallbackDone_; });
  // Every wait has returned; whatever the wizard's timer still has queued
  // runs now and must end too.
  Schedule();
  fallbackDone_ = false;
  forms::WaitUntil([this] { return fallbackDone_; });
}

// One action a turn of the event loop. The next turn is queued before the
// action runs, so an action that waits (a job, a modal window) is driven on
// from inside its wait.
void Session::Schedule() {
  QTimer::singleShot(0, &timers_, [this] { Tick(); });
}

void Session::Tick() {
  if (fallbackDone_ && depth_ == 0) return;
  Schedule();
  // Deep inside nested waits the input goes on only with the fallback, so
  // the waits unwind before the stack runs out.
  constexpr int kMaxDepth = 6;
  if (idleUntilModal_ && !forms::ModalForms().empty()) idleTurns_ = 0;
  if (idleTurns_ > 0) {
    --idleTurns_;
    return;
  }
  if (!in_->Done() && depth_ < kMaxDepth) {
    ++depth_;
    Act(*in_);
    --depth_;
    return;
  }
  if (!FallbackStep() && depth_ == 0) fallbackDone_ = true;
}

// Closes what is left, one step a turn: the innermost modal window, then the
// job is cancelled, then the agent terminated. False once there is nothing
// left to do.
bool Session::FallbackStep() {
  const std::vector<forms::Form*> modal = forms::ModalForms();
  if (!modal.empty()) {
    forms::Form* form = modal.back();
    Trace(QStringLiteral("fallback: closing %1").arg(form->Name()));
    form->Unload();
    const std::vector<forms::Form*> still = forms::ModalForms();
    if (std::find(still.begin(), still.end(), form) != still.end()) form->Hide();
    return true;
  }
  ++fallbackSteps_;
  if (fallbackSteps_ == 1) {
    Args args{Variant(true)};
    Invoke(agent_, QStringLiteral("Cancel"), CallKind::PropertyLet, args, true);
    return true;
  }
  if (fallbackSteps_ == 2) {
    Args args;
    Invoke(agent_, QStringLiteral("Terminate"), CallKind::Method, args, true);
    return true;
  }
  // A wait still open after Terminate is a hang: libFuzzer's timeout names it.
  return false;
}

void Session::Act(Input& in) {
  switch (in.Byte() % 8) {
    case 0:
    case 1:
    case 2:
      CallMember(in);
      break;
    case 3:
    case 4:
      OperateWindow(in);
      break;
    case 5: {
      // The host lets the event loop run a few turns without a call, or
      // (high bit) many turns, until a modal window shows.
      const std::uint8_t turns = in.Byte();
      idleTurns_ = (turns & 0x80) ? (turns % 8 + 1) * 256 : turns % 8 + 1;
      idleUntilModal_ = (turns & 0x80) != 0;
      break;
    }
    case 6: {
      // The keypad and keyboard as objects of their own, for the host to
      // call on.
      if (in.Byte() % 2) {
        handedOut_.push_back(std::make_shared<corvimo::touch::FormKeypad>());
      } else {
        handedOut_.push_back(std::make_shared<corvimo::touch::FormKeyboard>());
      }
      break;
    }
    default:
      UseReportLayout(in);
      break;
  }
}

// The member names a host may try: the agent's own, in interface order,
// then those of the objects it hands out, then some nobody has.
const QStringList& MemberNames() {
  static const QStringList names = [] {
    QStringList all = corvimo::agent::Measure::Members().Names();
    all.removeDuplicates();
    for (const QStringList& more :
         {host::Context::Members().Names(), host::KestorLibrary::Members().Names(),
          host::DravelCoreData::Members().Names(), corvimo::touch::FormKeypad::Members().Names(),
          corvimo::touch::FormKeyboard::Members().Names(), corvimo::automation::Collection::Members().Names()}) {
      for (const QString& name : more) {
        if (!all.contains(name)) all << name;
      }
    }
    all << QString() << QStringLiteral("terminate") << QStringLiteral("NoSuchMember");
    return all;
  }();
  return names;
}

void Session::CallMember(Input& in) {
  const std::uint8_t targetPick = in.Byte();
  const bool onAgent = handedOut_.empty() || targetPick < 160;
  const ObjectRef target = onAgent ? agent_ : handedOut_[(targetPick - 160) % handedOut_.size()];
  // A member by its place in the list, or (255) by a name the input spells.
  const QStringList& names = MemberNames();
  const std::uint8_t memberPick = in.Byte();
  const QString member = memberPick == 255 ? QString::fromLatin1(in.Bytes(in.Byte() % 32))
                                           : names[memberPick % names.size()];
  const CallKind kind = static_cast<CallKind>(in.Byte() % 3);
  const int count = in.Byte() % 5;
  Args args;
  for (int i = 0; i < count; ++i) args.push_back(Argument(in));
  Invoke(target, member, kind, args, onAgent);
  for (const Variant& value : args) Keep(value);  // what came back by reference
}

void Session::Invoke(const ObjectRef& target, const QString& member, CallKind kind, Args& args, bool onAgent) {
  const bool initialize = onAgent && member.compare(QLatin1String("Initialize"), Qt::CaseInsensitive) == 0;
  const bool terminate = onAgent && kind != CallKind::PropertyLet &&
                         member.compare(QLatin1String("Terminate"), Qt::CaseInsensitive) == 0;
  if (initialize) ++g_watch.handingContext;
  if (!onAgent) g_watch.hostCalls = target.get();
  if (terminate) g_watch.terminated = true;
  const ObjectRef keep = target;  // a nested Terminate must not free it under the call
  QStringList types;
  for (const Variant& arg : args) types << arg.TypeName();
  Trace(QStringLiteral("%1call %2 %3(%4) at depth %5")
            .arg(onAgent ? QString() : QStringLiteral("host object: "), member)
            .arg(static_cast<int>(kind))
            .arg(types.join(QLatin1Char(',')))
            .arg(depth_));
  try {
    const Variant result = keep->Invoke(member, kind, args);
    Trace(QStringLiteral("  %1 returned %2").arg(member, result.TypeName()));
    Keep(result);
  } catch (const AutomationError& e) {
    Trace(QStringLiteral("  %1 raised %2 (%3) %4").arg(member).arg(e.Number()).arg(e.Source(), e.Description()));
    if (e.Number() == 0 || e.Source().isEmpty()) {
      Fail(QStringLiteral("%1 raised an automation error without number or source: %2 (%3) %4")
               .arg(member)
               .arg(e.Number())
               .arg(e.Source(), e.Description()));
    }
  } catch (const std::exception& e) {
    Fail(QStringLiteral("%1 raised something else than an automation error: %2").arg(member, QString::fromLocal8Bit(e.what())));
  } catch (...) {
    Fail(QStringLiteral("%1 raised something else than an automation error").arg(member));
  }
  if (initialize) --g_watch.handingContext;
  g_watch.hostCalls = nullptr;
  CheckFiles(folder_, qPrintable(QStringLiteral("a call of ") + member));
}

void Session::Keep(const Variant& value) {
  if (!value.IsObject()) return;
  ObjectRef object = value.ToObject();
  if (!object || object == agent_ || object == context_) return;
  if (handedOut_.size() < 32) handedOut_.push_back(std::move(object));
}

ObjectRef Session::Object(Input& in) {
  const std::uint8_t pick = in.Byte();
  switch (pick % 5) {
    case 0:
      return context_;
    case 1:
      return agent_;
    case 2:
      return {};  // Nothing
    case 3:
      return handedOut_.empty() ? ObjectRef() : handedOut_[pick % handedOut_.size()];
    default:
      return std::make_shared<corvimo::touch::FormKeypad>();
  }
}

Variant Session::Argument(Input& in, int depth) {
  const std::uint8_t kind = in.Byte();
  switch (kind % 12) {
    case 0:
      return Variant();
    case 1:
      return Variant::Null();
    case 2:
      return Variant::Missing();
    case 3:
      return Variant(in.Byte() % 2 == 0);
    case 4: {
      constexpr std::int16_t kInts[] = {0, 1, -1, 2, 3, 4, 6, 7, 14, 15, 32767, -32768};
      const std::uint8_t pick = in.Byte();
      return Variant(pick < 192 ? kInts[pick % std::size(kInts)] : static_cast<std::int16_t>(in.Word()));
    }
    case 5: {
      constexpr std::int32_t kLongs[] = {0, 1, -1, 1031, 1033, 3001, 119047, std::numeric_limits<std::int32_t>::max(),
                                         std::numeric_limits<std::int32_t>::min()};
      const std::uint8_t pick = in.Byte();
      return Variant(pick < 192 ? kLongs[pick % std::size(kLongs)]
                                : static_cast<std::int32_t>(in.Word() | (in.Word() << 16)));
    }
    case 6:
      return Variant(static_cast<float>(DoubleAtLimit(in.Byte())));
    case 7:
      return Variant(DoubleAtLimit(in.Byte()));
    case 8:
    case 9:
      return Variant(Word(in));
    case 10: {
      if (depth > 0) return Variant();
      const std::uint8_t shape = in.Byte();
      const std::int32_t lower = shape % 3 == 0 ? 0 : (shape % 3 == 1 ? 1 : -5);
      const std::int32_t count = in.Byte() % 6;
      SafeArray array = shape & 0x80 ? SafeArray::TwoDim(lower, lower + count - 1, 0, 1)
                                     : SafeArray::OneDim(lower, lower + count - 1);
      if (!(shape & 0x80)) {
        for (std::int32_t i = 0; i < count; ++i) array.At(lower + i) = Argument(in, depth + 1);
      }
      return Variant(std::move(array));
    }
    default:
      return Variant(Object(in));
  }
}

// Operator input on the innermost modal window, else the active one, else
// one of the windows shown.
void Session::OperateWindow(Input& in) {
  forms::Form* form = nullptr;
  const std::vector<forms::Form*> modal = forms::ModalForms();
  if (!modal.empty()) {
    form = modal.back();
  } else {
    form = corvimo::scripted::ActiveForm();
    if (form == nullptr) {
      // The operator brings a window forward; the next action finds it
      // active.
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
          widget->activateWindow();
          break;
        }
      }
    }
  }
  // The control by its place on the form, or (255) by the name and index
  // the input spells (index 255: a control that is no array element).
  const std::uint8_t action = in.Byte();
  const std::uint8_t controlPick = in.Byte();
  QString controlName;
  int controlIndex = -1;
  if (controlPick == 255) {
    controlName = QString::fromLatin1(in.Bytes(in.Byte() % 32));
    const std::uint8_t index = in.Byte();
    controlIndex = index == 255 ? -1 : index;
  }
  // What the action types, or the key it presses.
  QString word;
  std::uint8_t key = 0;
  if (action % 8 == 2 || action % 8 == 3) word = Word(in);
  if (action % 8 == 4) key = in.Byte();
  if (form == nullptr) return;
  const std::vector<forms::Control*> controls = form->Controls();
  forms::Control* control = nullptr;
  if (controlPick == 255) {
    control = form->FindControl(controlName, controlIndex);
  } else if (!controls.empty()) {
    control = controls[controlPick % controls.size()];
  }
  if (control != nullptr && !corvimo::scripted::Usable(control)) control = nullptr;
  Trace(QStringLiteral("operator: action %1 on %2, control %3(%4)")
            .arg(action % 8)
            .arg(form->Name(), control != nullptr ? control->Name() : QStringLiteral("none"))
            .arg(control != nullptr ? control->Index() : -1));
  switch (action % 8) {
    case 0:
    case 1:
      corvimo::scripted::Click(control);
      break;
    case 2:
      corvimo::scripted::Enter(control, word);
      break;
    case 3:
      corvimo::scripted::Type(control, word);
      break;
    case 4: {
      constexpr Qt::Key kKeys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,   Qt::Key_Up,     Qt::Key_Down,
                                   Qt::Key_0,      Qt::Key_5,      Qt::Key_Minus, Qt::Key_Period, Qt::Key_Backspace,
                                   Qt::Key_Delete, Qt::Key_F1,     Qt::Key_Space, Qt::Key_Home,   Qt::Key_PageDown};
      corvimo::scripted::PressKey(kKeys[key % std::size(kKeys)], key & 0x80 ? Qt::AltModifier : Qt::NoModifier);
      break;
    }
    case 5:
      // The close box of the window's frame.
      if (QWidget* widget = form->Widget()) widget->close();
      break;
    default:
      idleTurns_ = controlPick % 4 + 1;
      break;
  }
}

// The report layout model on its own: every member with indices at and
// beyond its tables' ends. An index it refuses raises error 9.
void Session::UseReportLayout(Input& in) {
  const std::uint8_t member = in.Byte();
  const int index = static_cast<std::int8_t>(in.Byte());
  const int other = static_cast<std::int8_t>(in.Byte());
  try {
    switch (member % 14) {
      case 0: layout_.SetTolMode(static_cast<std::int16_t>(index)); break;
      case 1: (void)layout_.GetColName(index); break;
      case 2: (void)layout_.GetRowMnemonic(index); break;
      case 3: (void)layout_.GetColMnemonic(index); break;
      case 4: (void)layout_.GetDAIndex(index); break;
      case 5: layout_.SetRowSelected(index, other % 2 != 0); break;
      case 6: layout_.SetColSelected(index, other % 2 != 0); break;
      case 7: layout_.SetRowOrder(index, other); break;
      case 8: (void)layout_.GetRowOrder(index); break;
      case 9: (void)layout_.RowOrderToIndex(index); break;
      case 10: (void)layout_.ColNameToIndex(Word(in)); break;
      case 11: (void)layout_.RowMnemonicToIndex(Word(in)); break;
      case 12: (void)layout_.ColMnemonicToIndex(Word(in)); break;
      default: (void)layout_.RowsSelected(); break;
    }
  } catch (const AutomationError& e) {
    if (e.Number() != 9) Fail(QStringLiteral("the report layout raised %1").arg(e.Number()));
  }
  // The orders stay a permutation of the rows.
  std::vector<bool> seen(corvimo::report::RptResults::kRowCount, false);
  for (int row = 0; row < corvimo::report::RptResults::kRowCount; ++row) {
    const int order = layout_.GetRowOrder(row);
    if (order < 0 || order >= corvimo::report::RptResults::kRowCount || seen[order]) {
      Fail(QStringLiteral("the report layout's row orders are no permutation"));
    }
    seen[order] = true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "measure_calls_fuzz";
  static char* argv[] = {name, nullptr};
  static QTemporaryDir* folder = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    corvimo::sys::SetProgramFolderForTesting(QStringLiteral(CORVIMO_FUZZ_PROGRAM_DIR));
    return new QTemporaryDir;
  }();
  static QApplication* app = [] {
    auto* created = new QApplication(argc, argv);
    // No browser, no help viewer: help that is asked for goes nowhere.
    corvimo::platform::SetHelpOpenerForTesting([](const QUrl&) { return false; });
    corvimo::sys::SetHelpProcessStarterForTesting([](const QString&, const QStringList&) { return false; });
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder->filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder->filePath(QStringLiteral("cache"))));
    // An error an event handler raises is the window's own business, as long
    // as it is an automation error.
    forms::SetHandlerErrorReporter([](const QString& where, const std::exception_ptr& error) {
      try {
        std::rethrow_exception(error);
      } catch (const AutomationError&) {
      } catch (...) {
        Fail(QStringLiteral("the handler %1 raised %2").arg(where, forms::DescribeHandlerError(error)));
      }
    });
    return created;
  }();
  (void)app;

  Input in(data, size);
  g_watch = Watch{};
  corvimo::text::SetMessageBoxTouch(false);
  {
    QTemporaryDir installation(folder->filePath(QStringLiteral("install-XXXXXX")));
    Session session(installation.path(), in.Byte());
    session.Run(in);
  }
  forms::DoEvents();
  return 0;
}
