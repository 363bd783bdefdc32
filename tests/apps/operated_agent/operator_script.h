#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

// A scripted operator inside the agent program, for tests across processes:
// it works the agent's real windows with the helpers the tests use (mouse
// clicks and typed keys on the real widgets), one line of a script at a time.
//
//   # a comment
//   page 3                     wait until the wizard shows page panel 3, ready for
//                              input (panels 0 to 4 for a bolt circle; 0, 1, 5, 6
//                              and 7 for a rectangular pattern)
//   window FormInspectionRpt   wait until the active window is the form of that name
//   click cmdNext              click a control of the active window
//   click optMode 1            ... of a control array, by index
//   type txtName 0 BC7         give a control the focus and type the rest of the line
//   replace txtParam 5 3       the same after erasing what the box holds
//
// Each step waits up to 30 s for its window. A step that cannot be done ends
// the script with a line "operator: line N: ..." on stderr; the host's test
// then fails on its own timeout. Clicks run from a timer of their own, since
// a click may open a modal window whose wait must not stop the script.
namespace corvimo::operated {

class OperatorScript : public QObject {
  Q_OBJECT

 public:
  explicit OperatorScript(QStringList lines, QObject* parent = nullptr);
  void Start();

 private:
  void Tick();
  // True when the step was done; false to try again on the next tick.
  bool Step(const QStringList& words);
  void Fail(const QString& why);

  QStringList lines_;
  int next_ = 0;
  QTimer ticker_;
  QElapsedTimer waiting_;
};

}  // namespace corvimo::operated
