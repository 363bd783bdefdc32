#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "forms/form.h"
#include "operator/window_access.h"

// The scripted operator: a person in front of the agent's windows, played by
// a script. It looks in from a timer of its own (the job runs inside the
// agent's waits, so nobody else returns to the event loop), finds the windows
// by their form names and the controls by name and index, and works them
// through a WindowAccess (window_access.h): in the agent's own process the
// widgets themselves (widget_windows.h), from another process the
// accessibility bus (atspi_windows.h).
//
// A script is text, one step a line ("#" starts a comment):
//
//   page 3                     wait until the wizard ("FormBoltHole") shows
//                              page panel 3 (picAgent(3)), ready for input: no
//                              hourglass, Cancel enabled, no modal window open
//   window FormInspectionRpt   wait until the active window is that form; the
//                              steps below act on it
//   click cmdNext              click a control of the window
//   click optMode 1            ... of a control array, by index
//   enter txtParam 0 6         select the box's text, type 6, Tab out
//   type txtFeatureName BC7    give a control the focus and type the rest
//   replace txtParam 5 3       erase what the box holds, then type
//   key Escape                 press a key (Tab, Return, Escape)
//   answer 2                   wait for a message box ("frmMessageBox") and
//                              click its second button
//   keypad 12.5                wait for the numeric keypad ("FormKeypad"),
//                              clear it, press the keys of the number, Enter
//   keyboard BC7               wait for the touch keyboard ("FormKeyboard"),
//                              erase what it shows, press the keys, Enter
//
// Each step waits up to StepTimeoutMs for its window or control. A step that
// can't be done stops the script with failed(why). A message box that comes
// up while a step's own work waits in it (Tab out of a box whose value the
// host refuses) is answered by the next step when that is an "answer". With
// SetStopAtUnansweredMessageBox, a message box that the step waited for does
// not answer stops the script at once, naming the box's text and buttons:
// nobody else will answer it. Clicks and the keypad's
// Enter run from a timer of their own: a click may open a modal window whose
// wait must not stop the script. A test may add steps of its own with On()
// and OnWindow(); their work runs inside the operator's tick, on the widgets
// of the agent's own process.
namespace corvimo::scripted {

class WidgetWindows;

class ScriptedOperator : public QObject {
  Q_OBJECT

 public:
  using Work = std::function<void(forms::Form&)>;

  // The operator in the agent's own process.
  explicit ScriptedOperator(QObject* parent = nullptr);
  // The operator working the windows through another way in.
  explicit ScriptedOperator(std::unique_ptr<WindowAccess> windows, int tickMs = 20,
                            QObject* parent = nullptr);
  ~ScriptedOperator() override;

  // Appends the steps of a script; false (and why) for a line it can't read,
  // and then nothing of the script is added.
  bool AddScript(const QStringList& lines, QString* error = nullptr);
  // Work to do on a wizard page once it is shown and ready.
  ScriptedOperator& On(int page, Work work);
  // Presses Next on that page.
  ScriptedOperator& Next(int page);
  // Work to do once the window of that form name is the active window.
  ScriptedOperator& OnWindow(const QString& formName, Work work);

  // Starts looking in; the steps run in the order they were added.
  void Start();
  void Stop();
  void SetStepTimeoutMs(int ms) { stepTimeoutMs_ = ms; }
  // The script is the only one at the windows: a message box it does not
  // answer stops it. Off (the default) leaves such a box to whoever else
  // answers the windows, as a test does.
  void SetStopAtUnansweredMessageBox(bool stop) { stopAtUnansweredBox_ = stop; }
  // The job is moving (the machine finished a command): the step waited for
  // gets its whole time again, as a person waits while the machine measures.
  void KeepWaiting() { waiting_.restart(); }
  // Told each step as it is done, and why the script stopped.
  void SetProgress(std::function<void(const QString&)> progress) { progress_ = std::move(progress); }
  // Told each message box as it comes up, as an operator reads it.
  void SetMessageBoxSeen(std::function<void(const QString&)> seen) { boxSeen_ = std::move(seen); }

  bool Done() const { return steps_.empty(); }
  bool Failed() const { return !error_.isEmpty(); }
  const QString& Error() const { return error_; }
  // The step waited for, as text; empty when done.
  QString Waiting() const;

 Q_SIGNALS:
  void finished();
  void failed(const QString& why);

 private:
  struct Step {
    QString text;
    // True once the step could be done (and was, or was started).
    std::function<bool()> run;
    // The step acts on a message box ("answer", "window frmMessageBox") or
    // on whatever window is active ("key").
    bool forMessageBox = false;
  };

  void Add(QString text, std::function<bool()> run, bool forMessageBox = false);
  bool ParseLine(const QString& line, QString* error);
  void Tick();
  void Fail(const QString& why);
  bool ActsOnMessageBox(const Step& step);
  // A message box is up that the step cannot answer; it stopped the script.
  bool StoppedAtMessageBox(const Step& step);
  // While a step's work waits in a modal window: a message box opened there
  // is answered by the next step, or stops the script.
  void TickInsideStep();
  // Tells each message box once, as it comes up.
  void NoticeMessageBox();

  // Steps of the script language.
  bool StepKeypad(const QString& number);
  bool StepKeyboard(const QString& text);

  std::deque<Step> steps_;
  QTimer ticker_;
  QTimer insideStep_;  // runs TickInsideStep while a step's work waits
  QElapsedTimer waiting_;
  int stepTimeoutMs_ = 30000;
  bool stopAtUnansweredBox_ = false;
  bool busy_ = false;
  QString error_;
  std::function<void(const QString&)> progress_;
  std::function<void(const QString&)> boxSeen_;
  QString lastBox_;      // the id of the message box last told
  QString answeredBox_;  // the id of the box a step has answered, while it shows
  std::unique_ptr<WindowAccess> windows_;
  // The in-process back end, for the work of On() and OnWindow().
  WidgetWindows* widgets_ = nullptr;
};

}  // namespace corvimo::scripted
