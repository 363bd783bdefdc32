/*
 * Runs a local event loop that polls done() every 5 ms and quits when it holds or when the
 * fallback timer fires, then reports done() once more.
 */
#include "spin_until.h"

#include <QEventLoop>
#include <QTimer>

namespace corvimo::test {

bool SpinUntil(const std::function<bool()>& done, int fallbackMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(fallbackMs, &loop, &QEventLoop::quit);
  poll.start(5);
  loop.exec();
  return done();
}

}  // namespace corvimo::test
