#pragma once

#include <QString>

#include <cstdint>

// How the wizard's entry boxes show a number, apart from the window so that
// it can be read (and tested) on its own. The number helpers it builds on
// (LeadingNumber, FormatDecimals) are the windows' own, in
// platform/text_utils.h.
namespace corvimo::wizard {

// A box's text formatted for showing: a text that reads as a number in the
// user's locale is shown with `decimals` places; any other text (a lone "-"
// or separator, an empty box) is returned as it is.
QString FormatText(const QString& text, std::int16_t decimals);

}  // namespace corvimo::wizard
