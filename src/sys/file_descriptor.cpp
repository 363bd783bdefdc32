/*
 * Owns one descriptor, closing it at most once, and reads a descriptor to its end, retrying reads
 * that a signal interrupts.
 */
#include "sys/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace corvimo::sys {

bool Fd::Reset() {
  if (fd_ < 0) return true;
  const int rc = ::close(fd_);
  // Marked closed even when close fails, so it is never closed twice.
  fd_ = -1;
  return rc == 0;
}

bool ReadFd(int fd, QByteArray& bytes) {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, n);
  }
}

}  // namespace corvimo::sys
