#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Counts the event handlers running now, in all and per form. A form or a
// control released from inside a handler can't delete its widgets at once:
// the widget may be the one whose event is being handled further up the
// stack, and a handler that waits for events (the step machine inside the
// wizard's timer tick, a grid correction waiting for the host) may see its
// form released by an event it processes. Deleting the widget through the
// event loop alone is not enough there: Qt delivers a deferred deletion from
// any event loop less deeply nested than the one that asked for it, which
// can still be inside the released widget's own event. So the widgets and
// timers of a released form or control wait, hidden, until the last running
// handler of their form has returned, and only then go to deleteLater, which
// deletes them once the event that ran that handler is over.
//
// Every handler of the toolkit, a control's event or a form's, runs through
// RunHandler, the one place where both rules hold: the handler counts as
// running for its form, and an error it raises stops there.
namespace corvimo::forms::detail {

// The handlers of one form now running, and the widgets and timers of the
// form that wait for them to end. The form and every running handler share
// it, so it outlives a form released by one of its own handlers.
class FormDispatch {
 public:
  FormDispatch() = default;
  FormDispatch(const FormDispatch&) = delete;
  FormDispatch& operator=(const FormDispatch&) = delete;
  ~FormDispatch();

  // Deletes a widget or timer the form no longer uses: at once when no
  // handler runs, after the running handlers otherwise.
  void Release(QObject* object);

 private:
  friend class DispatchScope;
  void Leave();

  int running_ = 0;
  std::vector<QPointer<QObject>> waiting_;
};

class DispatchScope {
 public:
  // A handler of the form that owns `form` runs while the scope lives.
  explicit DispatchScope(std::shared_ptr<FormDispatch> form);
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

  // Handlers of all forms now running.
  static int Depth();

 private:
  std::shared_ptr<FormDispatch> form_;
};

// Where a handler runs, as the error reporter names it: the form, then the
// control or the form event, and the element's index in its array (-1 for
// none): "FormBoltHole.cmdNext", "FormBoltHole.txtData(4)",
// "FormInspectionRpt.Load".
struct HandlerPlace {
  QString form;
  QString member;
  int index = -1;

  QString Text() const;
};

// Runs an event handler of the form that owns `form`. An error it raises goes
// to the handler error reporter, or to the capture gathering the errors of
// the code that set it off (forms/handler_errors.h), named by `place`; it
// never reaches Qt or the code that raised the event. The place is given as
// a copy before the handler runs: the handler may release its control and
// its form.
void RunHandler(std::shared_ptr<FormDispatch> form, const HandlerPlace& place, const std::function<void()>& run);

}  // namespace corvimo::forms::detail
