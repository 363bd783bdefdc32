#pragma once

#include <QTemporaryDir>

#include <memory>

// A throw-away folder in memory (/dev/shm) where the machine has one, else
// in the usual temporary folder. For tests whose writers flush every write
// to disk thousands of times: on a busy disk the flushes take minutes, while
// what the tests check (locking, replacing a file whole, a writer killed)
// works the same in memory.
namespace corvimo::test {

std::unique_ptr<QTemporaryDir> MemoryBackedTemporaryDir();

}  // namespace corvimo::test
