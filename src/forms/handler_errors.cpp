#include "forms/handler_errors.h"

#include "automation/error.h"
#include "forms/event_loop.h"

#include <QtGlobal>

#include <utility>

namespace corvimo::forms {
namespace {

void LogHandlerError(const QString& where, const std::exception_ptr& error) {
  qWarning("An event handler raised an error (%s): %s", qUtf8Printable(where),
           qUtf8Printable(DescribeHandlerError(error)));
}

HandlerErrorReporter& Reporter() {
  static HandlerErrorReporter reporter = LogHandlerError;
  return reporter;
}

HandlerErrorCapture* g_capture = nullptr;

}  // namespace

HandlerErrorCapture::HandlerErrorCapture() : outer_(g_capture), nesting_(detail::EventNesting()) {
  g_capture = this;
}

HandlerErrorCapture::~HandlerErrorCapture() { g_capture = outer_; }

void HandlerErrorCapture::RethrowFirst() const {
  if (first_) std::rethrow_exception(first_);
}

HandlerErrorReporter SetHandlerErrorReporter(HandlerErrorReporter reporter) {
  if (!reporter) reporter = LogHandlerError;
  return std::exchange(Reporter(), std::move(reporter));
}

QString DescribeHandlerError(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("no error");
  try {
    std::rethrow_exception(error);
  } catch (const automation::AutomationError& e) {
    return QStringLiteral("Error %1 (%2): %3").arg(e.Number()).arg(e.Source(), e.Description());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("an error of unknown type");
  }
}

namespace detail {

void ReportCurrentHandlerError(const QString& where) noexcept {
  const std::exception_ptr error = std::current_exception();
  // A handler that the code inside a capture set off, with no event
  // processing in between, reports to that capture.
  if (g_capture != nullptr && g_capture->nesting_ == EventNesting()) {
    if (!g_capture->first_) g_capture->first_ = error;
    return;
  }
  // A copy: the reporter may install another one while it runs.
  const HandlerErrorReporter reporter = Reporter();
  try {
    reporter(where, error);
  } catch (...) {
    // A reporter that fails must not carry its own error into Qt either.
    LogHandlerError(where, error);
  }
}

}  // namespace detail
}  // namespace corvimo::forms
