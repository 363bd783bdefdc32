#include "platform/numeric_key_filter.h"

#include "forms/beep.h"
#include "forms/text_box.h"
#include "sys/locale.h"

namespace corvimo::platform {
namespace {

// The typed character would replace the selection, so a character inside
// the selection does not count as already there.
bool HasOutsideSelection(const forms::TextBox& box, QChar ch) {
  return box.Text().contains(ch) && !box.SelText().contains(ch);
}

bool Accepts(std::int16_t keyAscii, const forms::TextBox& box, bool negatives, bool decimals) {
  if (keyAscii >= '0' && keyAscii <= '9') return true;
  if (keyAscii == 8) return true;
  const QChar typed(static_cast<char16_t>(keyAscii));
  if (typed == u'-') return negatives && box.SelStart() == 0 && !HasOutsideSelection(box, typed);
  const QChar separator = sys::DecimalSeparator();
  if (typed == separator) return decimals && !HasOutsideSelection(box, separator);
  return false;
}

}  // namespace

void NumericKeyFilter(std::int16_t& keyAscii, const forms::TextBox& box, bool negatives, bool decimals) {
  if (Accepts(keyAscii, box, negatives, decimals)) return;
  keyAscii = 0;
  forms::Beep();
}

}  // namespace corvimo::platform
