#include "text/message_box.h"

#include "sys/executable_name.h"
#include "text/frm_message_box.h"

#include <memory>

namespace corvimo::text {
namespace {

bool g_messageBoxTouch = false;
FrmMessageBox* g_currentMessageBox = nullptr;

// Keeps CurrentMessageBox right while a box is open, also when a message is
// shown from a handler that runs under another box, and when Initialize
// throws.
class CurrentBoxScope {
 public:
  explicit CurrentBoxScope(FrmMessageBox* box) : previous_(g_currentMessageBox) { g_currentMessageBox = box; }
  ~CurrentBoxScope() { g_currentMessageBox = previous_; }
  CurrentBoxScope(const CurrentBoxScope&) = delete;
  CurrentBoxScope& operator=(const CurrentBoxScope&) = delete;

 private:
  FrmMessageBox* previous_;
};

}  // namespace

std::int16_t ShowMessage(const QString& sText, std::optional<std::int16_t> iOptions,
                         const std::optional<QString>& sTitle) {
  const std::int16_t options = iOptions.value_or(0);
  const QString title = sTitle.has_value() ? *sTitle : sys::ExecutableName();
  auto box = std::make_unique<FrmMessageBox>();
  const CurrentBoxScope scope(box.get());
  return box->Initialize(sText, options, title, g_messageBoxTouch);
}

void SetMessageBoxTouch(bool bTouch) { g_messageBoxTouch = bTouch; }

bool MessageBoxTouch() { return g_messageBoxTouch; }

FrmMessageBox* CurrentMessageBox() { return g_currentMessageBox; }

}  // namespace corvimo::text
