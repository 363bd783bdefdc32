#pragma once

#include <QByteArray>

// A file descriptor owned by one object, closed when it goes.
namespace corvimo::sys {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (it can report a
  // delayed write error).
  bool Reset();

 private:
  int fd_;
};

// Reads from the descriptor's position to the end of the file into `bytes`;
// false on a read error.
bool ReadFd(int fd, QByteArray& bytes);

}  // namespace corvimo::sys
