#pragma once

#include <functional>

namespace corvimo::test {

// Serves events until done() is true or the fallback time has passed, and
// answers done(). done() is also checked on a short timer, for conditions no
// event announces (another process has ended, a file has appeared).
bool SpinUntil(const std::function<bool()>& done, int fallbackMs);

}  // namespace corvimo::test
