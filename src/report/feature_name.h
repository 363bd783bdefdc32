#pragma once

#include <QString>

#include <cstdint>

// The rules of a feature's name in the report window. A name is made of the
// letters A to Z, the digits and "_", as the host's feature names are; the
// name box upper-cases letters and refuses everything else, however the text
// arrives (typed, pasted, from the touch keyboard). So a name is never more
// than a name to the host: it can't carry a separator, a path or a second
// entry into the program information file.
namespace corvimo::report {

// The longest name a host takes: 64 characters when its version (the
// context's HostDravelVersion, read as the number at its start, blanks
// before it skipped: " 3 beta" is 3) is above 0, else 10.
int FeatureNameLimit(const QString& hostVersion);

// A key typed into the name box: the character to type ("a" becomes "A"),
// or 0 to refuse it. Backspace passes.
std::int16_t FeatureNameKey(std::int16_t keyAscii);

// The text the name box keeps of a text put into it: lower-case letters
// upper-cased, refused characters dropped, cut to the limit. `refused` tells
// whether anything was dropped.
QString FilterFeatureName(const QString& text, int limit, bool* refused = nullptr);

// Whether a name may be used: a name other than the proposed one may not
// begin with "_" (the host's automatic labels do), and "FR" and "F1" to "F9"
// are reserved. Blanks around the name don't count.
bool IsAllowedFeatureName(const QString& name, const QString& defaultName);

}  // namespace corvimo::report
