#include "forms/dispatch_scope.h"

#include "forms/handler_errors.h"

#include <utility>

namespace corvimo::forms::detail {
namespace {
int g_dispatchDepth = 0;
}  // namespace

FormDispatch::~FormDispatch() {
  // Only reached when no handler runs any more; anything still waiting goes
  // the safe way.
  for (const QPointer<QObject>& object : waiting_) {
    if (object != nullptr) object->deleteLater();
  }
}

void FormDispatch::Release(QObject* object) {
  if (object == nullptr) return;
  if (running_ > 0) {
    waiting_.emplace_back(object);
  } else if (DispatchScope::Depth() > 0) {
    // A handler of another form runs; the event under way may still be one
    // of this object's.
    object->deleteLater();
  } else {
    delete object;
  }
}

void FormDispatch::Leave() {
  if (--running_ > 0 || waiting_.empty()) return;
  // The last handler of the form returns now, into the Qt event that ran
  // it; deleteLater waits until that event is over.
  for (const QPointer<QObject>& object : std::exchange(waiting_, {})) {
    if (object != nullptr) object->deleteLater();
  }
}

DispatchScope::DispatchScope(std::shared_ptr<FormDispatch> form) : form_(std::move(form)) {
  ++g_dispatchDepth;
  if (form_ != nullptr) ++form_->running_;
}

DispatchScope::~DispatchScope() {
  --g_dispatchDepth;
  if (form_ != nullptr) form_->Leave();
}

int DispatchScope::Depth() { return g_dispatchDepth; }

QString HandlerPlace::Text() const {
  QString where = form + u'.' + member;
  if (index >= 0) where += QStringLiteral("(%1)").arg(index);
  return where;
}

void RunHandler(std::shared_ptr<FormDispatch> form, const HandlerPlace& place, const std::function<void()>& run) {
  DispatchScope scope(std::move(form));
  try {
    run();
  } catch (...) {
    ReportCurrentHandlerError(place.Text());
  }
}

}  // namespace corvimo::forms::detail
