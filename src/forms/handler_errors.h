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
// message) catches it inside that handler.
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
// Hands the error now being handled (call it inside a catch) to the reporter.
void ReportCurrentHandlerError(const QString& where) noexcept;
}  // namespace detail

}  // namespace corvimo::forms
