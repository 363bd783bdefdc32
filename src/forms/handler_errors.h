#pragma once

#include <QString>

#include <exception>
#include <functional>

// Errors raised by event handlers. A handler (a control's Click, Change,
// KeyPress, ..., a timer's Tick, a form's Load, Activate, QueryUnload, ...)
// runs from Qt's event dispatch, or from the toolkit when code changes a
// control (SetText raises Change). An error it raises never leaves the
// toolkit: not into Qt, which can't carry it, and not into the code whose
// call raised the event. The toolkit catches it where the handler runs and
// hands it to the reporter; the window goes on. A window that must react to
// an error of its own handler (end the report as Cancel, end the job with a
// message) catches it inside that handler; code whose caller must learn of
// the errors of the handlers it sets off gathers them (HandlerErrorCapture).
//
// The default reporter writes the error to the log (qWarning). The test
// programs install one that fails the running test.
namespace corvimo::forms {

// where: the form and control or form event, such as "FormBoltHole.cmdNext"
// or "FormInspectionRpt.Load" (with "(index)" for an element of an array).
using HandlerErrorReporter = std::function<void(const QString& where, const std::exception_ptr& error)>;

// Installs a reporter and returns the one it replaces; an empty function
// puts back the default.
HandlerErrorReporter SetHandlerErrorReporter(HandlerErrorReporter reporter);

// An error as one line: "Error 91 (Source): description" for an automation
// error, what() for another standard exception.
QString DescribeHandlerError(const std::exception_ptr& error);

namespace detail {
// Hands the error now being handled (call it inside a catch) to the
// innermost capture that the handler belongs to, else to the reporter.
void ReportCurrentHandlerError(const QString& where) noexcept;
}  // namespace detail

// Gathers, while it lives, the errors of the handlers that the code running
// now sets off itself: a form's Load, the Change that SetText raises, the
// Click of an option selected by code, the LostFocus of a focus moved by
// code. A window whose caller must learn that it could not load or fill a
// page opens a scope around that code and raises the first error once the
// code is through, so that the caller fails rather than going on with a
// window that is only half right. The barrier still stands: the error never
// passes through Qt or out of the call that raised the event; it goes to the
// scope instead of the reporter. Handlers run by events processed in a wait
// that began inside the scope (a message box a handler shows, DoEvents)
// belong to no caller and go to the reporter as always.
class HandlerErrorCapture {
 public:
  HandlerErrorCapture();
  ~HandlerErrorCapture();
  HandlerErrorCapture(const HandlerErrorCapture&) = delete;
  HandlerErrorCapture& operator=(const HandlerErrorCapture&) = delete;

  // The first error gathered; null when there was none.
  const std::exception_ptr& FirstError() const { return first_; }
  // Raises the first error gathered; does nothing when there was none.
  void RethrowFirst() const;

 private:
  friend void detail::ReportCurrentHandlerError(const QString& where) noexcept;

  HandlerErrorCapture* outer_;
  int nesting_;
  std::exception_ptr first_;
};

}  // namespace corvimo::forms
