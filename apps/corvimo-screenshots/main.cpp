// corvimo-screenshots: pictures of the agent's message box, numeric keypad,
// touch keyboard and wizard pages, for a person to look at.
//
//   corvimo-screenshots <output folder>
//   corvimo-screenshots --help | --version
//
// Each window is shown as the agent shows it (modally, laid out for a screen
// of 640, 800 or 1024 pixels), brought into a typical state by pressing its
// keys, grabbed, and closed with one of its own buttons. The picture adds the
// border and caption that the layout reserves (3-pixel border, 19-pixel
// caption), drawn here, since a bare X server draws no window frames.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "agent/measure.h"
#include "automation/class_registry.h"
#include "automation/dispatch.h"
#include "forms/event_loop.h"
#include "forms/forms.h"
#include "host/agent_job.h"
#include "host/host_classes.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "operator/scripted_operator.h"
#include "operator/window_actions.h"
#include "sys/locale.h"
#include "sys/runtime_folder.h"
#include "text/frm_message_box.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"
#include "wizard/form_bolt_hole.h"

namespace {

using namespace corvimo;

QString g_outputFolder;
int g_failures = 0;

// What happens once the window is up: bring it into the state to show, then
// (after the picture) close it.
struct Scene {
  QString file;
  std::function<void(forms::Form&)> prepare;
  std::function<void(forms::Form&)> close;
};

void ClickControl(forms::Control* control) {
  if (control == nullptr || control->Widget() == nullptr) {
    ++g_failures;
    return;
  }
  scripted::Click(control);
}

void Click(forms::Form& form, const QString& name, int index = -1) {
  ClickControl(form.FindControl(name, index));
}

// The client area framed as the layout expects the window system to frame it.
QImage Framed(forms::Form& form) {
  const int border = form.NonClientWidth() / 2 / forms::Screen::TwipsPerPixelX();
  const int caption = form.NonClientHeight() / forms::Screen::TwipsPerPixelY() - 2 * border;
  const QImage client = form.Widget()->grab().toImage();
  QImage image(client.width() + 2 * border, client.height() + 2 * border + caption, QImage::Format_RGB32);
  image.fill(QColor(0x3a, 0x5f, 0x9e));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(qMax(9, caption - 7));
  painter.setFont(font);
  painter.drawText(QRect(border + 4, border, image.width() - 2 * border - 8, caption),
                   Qt::AlignVCenter | Qt::AlignLeft, form.Caption());
  painter.drawImage(border, border + caption, client);
  painter.end();
  return image;
}

// Writes the framed window into the output folder and names the file; a file
// that can't be written counts as a failure.
void SavePicture(forms::Form& form, const QString& file) {
  const QString path = QDir(g_outputFolder).filePath(file);
  if (!Framed(form).save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    ++g_failures;
  } else {
    std::printf("%s\n", qPrintable(path));
  }
}

void RunScene(const Scene& scene, const std::function<void()>& show) {
  bool seen = false;
  const int observer = forms::AddModalObserver([&](forms::Form& form) {
    seen = true;
    forms::WaitUntil([&] { return QApplication::activeWindow() == form.Widget(); }, 2000);
    if (scene.prepare) scene.prepare(form);
    forms::DoEvents();
    SavePicture(form, scene.file);
    scene.close(form);
  });
  // A window that does not close through its own button would hold the
  // program; it is closed after a while and counted as a failure.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    for (forms::Form* form : forms::ModalForms()) form->Hide();
    ++g_failures;
  });
  guard.start(10000);
  show();
  forms::RemoveModalObserver(observer);
  if (!seen) ++g_failures;
}

void SetScreen(int widthPixels) { forms::Screen::SetForTesting(widthPixels, widthPixels * 3 / 4, 15); }

// The host's context server, asked by the screen scaling on wide screens.
class ContextServer : public automation::Dispatch {
 public:
  automation::Variant Invoke(const QString&, automation::CallKind, automation::Args&) override {
    return automation::Variant(automation::ObjectRef());
  }
};

void MessageBoxes() {
  auto pressButton = [](int i) {
    return [i](forms::Form& form) { ClickControl(static_cast<text::FrmMessageBox&>(form).Button(i)); };
  };
  struct Message {
    const char* file;
    int screen;
    bool touch;
    QString text;
    std::int16_t options;
    std::optional<QString> title;
  };
  const QString longText = QStringLiteral(
      "The measuring command could not be completed because the probe touched the part before it reached the "
      "programmed position. Check the clearance and the probe, then measure the pattern again or cancel the "
      "job and start it from the first page of the wizard.");
  const Message messages[] = {
      {"msgbox_ok_information.png", 800, false, "The clearance plane lies below the pattern.", 64,
       "Bolt Circle"},
      {"msgbox_ok_only_short.png", 800, false, "Done.", 0, std::nullopt},
      {"msgbox_yesno_question.png", 800, false, "The command failed. Measure the pattern again?", 36,
       "Bolt Circle"},
      {"msgbox_okcancel_critical_long.png", 800, false, longText, 17, std::nullopt},
      {"msgbox_abort_retry_ignore_exclamation.png", 800, false, "The probe did not touch the part.",
       2 + 48 + 512, "Rectangular Pattern"},
      {"msgbox_yesnocancel_lines.png", 800, false,
       "Save the report layout?\r\nYes keeps it for the next job,\r\nNo uses it only now.", 3 + 256,
       "Report"},
      {"msgbox_long_640.png", 640, false, longText, 4 + 32, "Bolt Circle"},
      {"msgbox_touch_640.png", 640, true, "The command failed. Measure the pattern again?", 3 + 32,
       "Bolt Circle"},
      {"msgbox_touch_800.png", 800, true, longText, 1 + 16, "Bolt Circle"},
      {"msgbox_touch_1024.png", 1024, true, "The clearance plane lies below the pattern.", 2 + 48,
       "Bolt Circle"},
  };
  for (const Message& m : messages) {
    SetScreen(m.screen);
    text::SetMessageBoxTouch(m.touch);
    RunScene({m.file, nullptr, pressButton(1)}, [&] { text::ShowMessage(m.text, m.options, m.title); });
  }
  text::SetMessageBoxTouch(false);

  std::int32_t german = 1031;
  text::SetResLanguage(german);
  SetScreen(800);
  RunScene({"msgbox_deu_yesnocancel.png", nullptr, pressButton(3)}, [] {
    text::ShowMessage(QStringLiteral("Den Bericht speichern?"), 3 + 32, QStringLiteral("Lochkreis"));
  });
  // The narrowest buttons with the longest captions.
  SetScreen(640);
  text::SetMessageBoxTouch(true);
  RunScene({"msgbox_deu_touch_640.png", nullptr, pressButton(3)}, [] {
    text::ShowMessage(QStringLiteral("Der Befehl ist fehlgeschlagen."), 2 + 16, QStringLiteral("Lochkreis"));
  });
  text::SetMessageBoxTouch(false);
  std::int32_t english = 1033;
  text::SetResLanguage(english);
}

void Keypads() {
  auto typeNumber = [](forms::Form& form) {
    for (const char* key : {"cmdOne", "cmdTwo", "cmdPeriod", "cmdFive", "cmdSign"}) Click(form, key);
  };
  auto enter = [](forms::Form& form) { Click(form, "cmdEnter"); };
  for (int screen : {640, 800, 1024}) {
    SetScreen(screen);
    RunScene({QStringLiteral("keypad_%1.png").arg(screen), typeNumber, enter}, [] {
      auto keypad = std::make_shared<touch::FormKeypad>();
      keypad->GetDouble(QStringLiteral("Diameter of the pattern circle"));
    });
  }
  SetScreen(800);
  RunScene({"keypad_long_disabled_keys.png", nullptr, enter}, [] {
    auto keypad = std::make_shared<touch::FormKeypad>();
    keypad->GetUnsignedLong(QStringLiteral("Number of holes"), 8);
  });
  RunScene({"keypad_secure.png", [](forms::Form& form) { Click(form, "cmdSeven"); }, enter}, [] {
    auto keypad = std::make_shared<touch::FormKeypad>();
    keypad->SetSecure(true);
    keypad->GetDouble(QStringLiteral("Code"), 123);
  });
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  std::int32_t german = 1031;
  text::SetResLanguage(german);
  for (int screen : {640, 800, 1024}) {
    SetScreen(screen);
    RunScene({QStringLiteral("keypad_deu_comma_%1.png").arg(screen), typeNumber, enter}, [] {
      auto keypad = std::make_shared<touch::FormKeypad>();
      keypad->GetDouble(QStringLiteral("Durchmesser des Lochkreises"));
    });
  }
  std::int32_t english = 1033;
  text::SetResLanguage(english);
  sys::SetUserLocaleForTesting(0, QChar());
}

void Keyboards() {
  auto key = [](forms::Form& form, const QString& tag) {
    ClickControl(static_cast<touch::FormKeyboard&>(form).Key(tag));
  };
  auto cancel = [key](forms::Form& form) { key(form, "CANCEL"); };
  for (int screen : {640, 800, 1024}) {
    SetScreen(screen);
    RunScene({QStringLiteral("keyboard_%1.png").arg(screen), nullptr, cancel}, [] {
      auto keyboard = std::make_shared<touch::FormKeyboard>();
      keyboard->InputString(QStringLiteral("Identification"), QStringLiteral("BC-01"));
    });
  }
  SetScreen(800);
  RunScene({"keyboard_shift_800.png",
            [key](forms::Form& form) {
              for (const char* tag : {"SHIFT", "7&", "Q", "SHIFT", "W", "SHIFT"}) key(form, tag);
            },
            cancel},
           [] {
             auto keyboard = std::make_shared<touch::FormKeyboard>();
             keyboard->InputString(QStringLiteral("Feature name"), QStringLiteral("BC"));
           });
  std::int32_t german = 1031;
  text::SetResLanguage(german);
  for (int screen : {640, 800, 1024}) {
    SetScreen(screen);
    RunScene({QStringLiteral("keyboard_deu_%1.png").arg(screen), nullptr, cancel}, [] {
      auto keyboard = std::make_shared<touch::FormKeyboard>();
      keyboard->InputString(QStringLiteral("Kennung"), QString());
    });
  }
  std::int32_t english = 1033;
  text::SetResLanguage(english);
}

// The wizard as the agent shows it in a job on the simulated host: a bolt
// circle job for pages 0 to 4 and a rectangle job for pages 0, 1, 5, 6, 7
// (pictured from 5 on), each page pictured once it has loaded, then Next
// (Cancel on the last page, so nothing is measured). Automatic mode is chosen
// on the first page, so the parameter pages show their altitude rows.
struct WizardRun {
  const char* name;
  std::int32_t language;
  int screen;
  bool touch;  // a touch-screen host in large format
};

// Runs `work` with a job on a simulated host in the run's language and
// format, its installation in a folder of its own and the registry pointed
// at it while the job lasts.
void OnSimulatedHost(const WizardRun& run, const std::function<void(host::AgentJob&)>& work) {
  QTemporaryDir folder;
  QString error;
  const auto installation = host::LayOutInstallation(folder.path(), {}, &error);
  if (!installation) {
    std::fprintf(stderr, "no host installation: %s\n", qPrintable(error));
    ++g_failures;
    return;
  }
  const QByteArray previousRegistry = qgetenv("CORVIMO_REGISTRY");
  qputenv("CORVIMO_REGISTRY", installation->registryFile.toLocal8Bit());
  {
    host::SimulatedHostOptions options;
    options.context.touchScreen = run.touch;
    options.context.largeFormat = run.touch;
    options.context.language = run.language;
    host::SimulatedHost host(&*installation, options);
    host::AgentJob job(host.Context());
    work(job);
  }
  qputenv("CORVIMO_REGISTRY", previousRegistry);
}

// Starts the job with `command` and the scripted operator at its windows,
// and waits for its end. A script that stops (a page that did not come, a
// window nobody expected) is named and counted.
void RunJob(const WizardRun& run, const char* what, host::AgentJob& job, const QString& command,
            scripted::ScriptedOperator& person) {
  QObject::connect(&person, &scripted::ScriptedOperator::failed, [&](const QString& why) {
    std::fprintf(stderr, "%s: %s: %s\n", run.name, what, qPrintable(why));
    ++g_failures;
    for (forms::Form* form : forms::ModalForms()) form->Unload();
    job.Terminate();
  });
  person.SetStepTimeoutMs(10000);
  QString error;
  if (!job.Start(command, &error)) {
    std::fprintf(stderr, "the agent did not start: %s\n", qPrintable(error));
    ++g_failures;
  } else {
    person.Start();
    if (!job.WaitForEnd(60000)) {
      std::fprintf(stderr, "%s: the %s job did not end\n", run.name, what);
      ++g_failures;
      job.Terminate();
    }
  }
}

// Goes through `pages` in order and pictures those from `firstPictured` on:
// the scripted operator takes each page once it is ready for input, then
// leaves it with Next (Cancel on the last page: nothing is measured).
void WizardJob(const WizardRun& run, const QString& command, const std::vector<int>& pages,
               std::size_t firstPictured = 0) {
  // A window the job was not expected to open (an error message) would wait
  // for an answer for ever: it is named, counted and closed.
  const int observer = forms::AddModalObserver([&](forms::Form& form) {
    QString shown = form.Caption();
    if (auto* box = dynamic_cast<text::FrmMessageBox*>(&form))
      shown += QStringLiteral(": ") + box->MessageLabel()->Caption();
    std::fprintf(stderr, "%s: unexpected window %s\n", run.name, qPrintable(shown));
    ++g_failures;
    form.Unload();
  });
  OnSimulatedHost(run, [&](host::AgentJob& job) {
    scripted::ScriptedOperator person;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const int page = pages[i];
      const bool last = i + 1 == pages.size();
      person.On(page, [&run, page, last, pictured = i >= firstPictured](forms::Form& form) {
        if (page == 0 && !scripted::Click(form.FindControl(QStringLiteral("optMode"), 1))) ++g_failures;
        if (pictured) SavePicture(form, QStringLiteral("wizard_%1_page%2.png").arg(run.name).arg(page));
        const QString leave = last ? QStringLiteral("cmdCancel") : QStringLiteral("cmdNext");
        if (!scripted::Click(form.FindControl(leave))) ++g_failures;
      });
    }
    RunJob(run, "wizard", job, command, person);
  });
  forms::RemoveModalObserver(observer);
}

// The report window as the agent opens it after a bolt circle is measured on
// the simulated host: its Format tab with the graph preview, then its
// NomTol tab. The scripted operator confirms the wizard's pages as the host
// offers them, the pictures are taken, and Cancel ends the job.
void ReportJob(const WizardRun& run) {
  OnSimulatedHost(run, [&](host::AgentJob& job) {
    scripted::ScriptedOperator person;
    for (int page = 0; page <= 4; ++page) person.Next(page);
    person.OnWindow(QStringLiteral("FormInspectionRpt"), [&run](forms::Form& report) {
      auto picture = [&](const char* tab) {
        SavePicture(report, QStringLiteral("report_%1_%2.png").arg(run.name, QLatin1String(tab)));
      };
      picture("format");
      if (auto* tabs = dynamic_cast<forms::TabStrip*>(report.FindControl(QStringLiteral("tabReport")))) {
        tabs->SetSelectedIndex(1);
        // The tab's page is drawn before it is pictured.
        forms::WaitUntil([] { return false; }, 50);
        picture("nomtol");
      }
      scripted::Click(report.FindControl(QStringLiteral("cmdCancel")));
    });
    RunJob(run, "report", job, QStringLiteral("CIRCLE"), person);
  });
}

void WizardPages() {
  host::RegisterHostClasses();
  agent::RegisterMeasureClass();
  const WizardRun runs[] = {
      {"enu_desktop_800", 1033, 800, false}, {"deu_desktop_800", 1031, 800, false},
      {"pig_desktop_800", -1, 800, false},   {"enu_touch_640", 1033, 640, true},
      {"deu_touch_640", 1031, 640, true},    {"pig_touch_640", -1, 640, true},
      {"enu_touch_800", 1033, 800, true},    {"deu_touch_800", 1031, 800, true},
      {"pig_touch_800", -1, 800, true},      {"enu_large_1024", 1033, 1024, true},
      {"pig_large_1024", -1, 1024, true},
  };
  for (const WizardRun& run : runs) {
    SetScreen(run.screen);
    WizardJob(run, QStringLiteral("CIRCLE"), {0, 1, 2, 3, 4});
    WizardJob(run, QStringLiteral("RECTANGLE"), {0, 1, 5, 6, 7}, 2);
    ReportJob(run);
  }
  std::int32_t english = 1033;
  text::SetResLanguage(english);
}

// The command line, read before a window system is asked for: --help and
// --version work without a display, and a mistyped option is no folder name.
// Returns the exit code when the program ends here.
std::optional<int> ReadCommandLine(int argc, char** argv) {
  QCoreApplication early(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("corvimo-screenshots"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CORVIMO_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Pictures of the agent's message box, keypad, touch keyboard, wizard pages and report "
      "window, in English, German and PIG, on 640-, 800- and 1024-pixel screens, into the "
      "folder (made when missing). Needs a display; scripts/screenshots.sh runs it on a "
      "virtual one.\nExit codes: 0 every window pictured, 1 a window failed, 2 bad arguments."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where the pictures go."));
  QTextStream out(stdout);
  QTextStream err(stderr);
  auto bad = [&err](const QString& why) {
    err << "corvimo-screenshots: " << why << "\nTry 'corvimo-screenshots --help'." << Qt::endl;
    return 2;
  };
  if (!parser.parse(QCoreApplication::arguments())) return bad(parser.errorText());
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    out << parser.helpText() << Qt::endl;
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
    return 0;
  }
  if (parser.positionalArguments().size() != 1) return bad(QStringLiteral("name one output folder"));
  g_outputFolder = parser.positionalArguments().first();
  return std::nullopt;
}

// The windows are pictured on a display: a real one, a virtual one
// (scripts/screenshots.sh starts Xvfb) or Qt's offscreen platform.
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

constexpr char kNeedsADisplay[] =
    "it needs a display for the windows it pictures: run scripts/screenshots.sh, which starts a "
    "virtual one, or set QT_QPA_PLATFORM=offscreen";

// While Qt opens the display: what it says is kept, and the fatal end of a
// display it cannot reach becomes one line of this program's and exit code
// 2, as for any other fault of the program's surroundings.
QStringList g_openingMessages;
void WhileOpeningTheDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    g_openingMessages << message;
    return;
  }
  const QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
  const QString why =
      g_openingMessages.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : g_openingMessages.first();
  std::fprintf(stderr, "corvimo-screenshots: cannot open the display \"%s\" (%s); %s\n", qPrintable(display),
               qPrintable(why), kNeedsADisplay);
  std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  sys::UsePrivateRuntimeFolder();
  if (const std::optional<int> ended = ReadCommandLine(argc, argv)) return *ended;
  if (!HasDisplay()) {
    std::fprintf(stderr, "corvimo-screenshots: %s\n", kNeedsADisplay);
    return 2;
  }
  const QtMessageHandler previous = qInstallMessageHandler(WhileOpeningTheDisplay);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  for (const QString& message : g_openingMessages) std::fprintf(stderr, "%s\n", qPrintable(message));
  if (!QDir().mkpath(g_outputFolder)) {
    std::fprintf(stderr, "corvimo-screenshots: cannot create %s\n", qPrintable(g_outputFolder));
    return 1;
  }
  automation::RegisterClass(QStringLiteral("Halvory.Application"),
                            [] { return std::make_shared<ContextServer>(); });
  text::InitStringRes();
  std::int32_t english = 1033;
  text::SetResLanguage(english);

  MessageBoxes();
  Keypads();
  Keyboards();
  WizardPages();

  forms::Screen::ResetForTesting();
  if (g_failures != 0) std::fprintf(stderr, "%d window(s) failed\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
