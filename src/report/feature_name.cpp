/*
 * Applies the feature-name rules declared in the header. A name character is A to Z, a digit or
 * "_", and lower-case ASCII letters are upper-cased before that check. FeatureNameKey applies the
 * rule to one typed key and FilterFeatureName to a whole text, both through the same two helpers,
 * so typed and pasted input are judged alike.
 */
#include "report/feature_name.h"

#include "platform/text_utils.h"

#include <QStringList>

namespace corvimo::report {
namespace {

constexpr int kShortNameLimit = 10;
constexpr int kLongNameLimit = 64;
constexpr std::int16_t kBackspace = 8;

bool IsNameCharacter(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

QChar ToNameCharacter(QChar c) {
  // Only ASCII a to z are mapped; any other letter, accented ones included, stays as it is and
  // IsNameCharacter then refuses it.
  if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return QChar(c.unicode() - 'a' + 'A');
  return c;
}

}  // namespace

int FeatureNameLimit(const QString& hostVersion) {
  return platform::LeadingNumber(hostVersion.trimmed()) > 0 ? kLongNameLimit : kShortNameLimit;
}

std::int16_t FeatureNameKey(std::int16_t keyAscii) {
  if (keyAscii == kBackspace) return keyAscii;
  const QChar c = ToNameCharacter(QChar(static_cast<char16_t>(keyAscii)));
  return IsNameCharacter(c) ? static_cast<std::int16_t>(c.unicode()) : std::int16_t{0};
}

QString FilterFeatureName(const QString& text, int limit, bool* refused) {
  QString name;
  bool dropped = false;
  for (QChar c : text) {
    c = ToNameCharacter(c);
    if (IsNameCharacter(c)) {
      name += c;
    } else {
      dropped = true;
    }
  }
  // The cut comes after filtering, so a 70-character paste that loses 10 characters keeps 60 and
  // is not cut under limit 64; a limit of 0 or less cuts nothing.
  if (limit > 0 && name.size() > limit) {
    name.truncate(limit);
    dropped = true;
  }
  if (refused != nullptr) *refused = dropped;
  return name;
}

bool IsAllowedFeatureName(const QString& name, const QString& defaultName) {
  const QString trimmed = name.trimmed();
  if (trimmed != defaultName && trimmed.startsWith(QLatin1Char('_'))) return false;
  // Padding both the list and the name with blanks matches only whole entries: "F1" is reserved,
  // but "F" or "1" alone is not.
  return !QStringLiteral(" FR F1 F2 F3 F4 F5 F6 F7 F8 F9 ")
              .contains(QLatin1Char(' ') + trimmed + QLatin1Char(' '));
}

}  // namespace corvimo::report
