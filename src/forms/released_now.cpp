#include "forms/released_now.h"

#include <QCoreApplication>
#include <QEvent>

namespace corvimo::forms {

void DeleteReleasedNow() {
  // The deferred deletions asked for at this level of event nesting, and
  // only those: Qt keeps the ones of the events further out, still under
  // way.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace corvimo::forms
