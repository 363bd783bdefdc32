#pragma once

#include <QChar>
#include <QString>

// The user's locale as the system's number handling sees it: the Windows-style
// locale identifier (LCID) and the decimal separator. Both come from the
// process locale (LC_ALL, LC_NUMERIC, LANG); tests override them.
namespace corvimo::sys {

// The locale identifier of the user's locale, for example 1033 for en_US,
// 1031 for de_DE. Unknown locales answer 1033.
long UserDefaultLcid();

// The decimal separator: the third character of -1.5 written in the user's
// locale.
QChar DecimalSeparator();

// Overrides for tests; an LCID of 0 or a null separator returns to the
// process locale.
void SetUserLocaleForTesting(long lcid, QChar decimalSeparator);

// The LCID of a POSIX locale name such as "de_DE.UTF-8" or "ja_JP"; 0 when the
// name is not in our table.
long LcidFromLocaleName(const QString& name);

}  // namespace corvimo::sys
