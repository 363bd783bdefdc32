#pragma once

#include <QUrl>
#include <vector>

#include "platform/help.h"

// Stands in for the desktop's opener of help pages while it lives: records
// each address help hands it and answers whether it opened it, starting
// nothing. The opener before it comes back afterwards.
namespace corvimo::test {

class RecordingHelpOpener {
 public:
  explicit RecordingHelpOpener(bool opens = true)
      : previous_(platform::SetHelpOpenerForTesting([this, opens](const QUrl& address) {
          addresses_.push_back(address);
          return opens;
        })) {}
  ~RecordingHelpOpener() { platform::SetHelpOpenerForTesting(previous_); }
  RecordingHelpOpener(const RecordingHelpOpener&) = delete;
  RecordingHelpOpener& operator=(const RecordingHelpOpener&) = delete;

  const std::vector<QUrl>& Addresses() const { return addresses_; }

 private:
  std::vector<QUrl> addresses_;
  platform::HelpOpener previous_;
};

}  // namespace corvimo::test
