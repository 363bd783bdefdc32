#pragma once

#include <memory>

#include "host/command_executor.h"
#include "host/virtual_cmm.h"

// The virtual CMM as the machine behind a host context.
namespace corvimo::host {

class CmmExecutor : public CommandExecutor {
 public:
  explicit CmmExecutor(std::shared_ptr<VirtualCmm> cmm) : cmm_(std::move(cmm)) {}

  int Execute(const QString& command) override { return static_cast<int>(cmm_->Execute(command)); }
  QString LastMessage() const override { return cmm_->LastMessage(); }
  const std::shared_ptr<VirtualCmm>& Cmm() const { return cmm_; }

 private:
  std::shared_ptr<VirtualCmm> cmm_;
};

}  // namespace corvimo::host
