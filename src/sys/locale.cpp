/*
 * Maps the process locale to a Windows-style LCID and finds its decimal separator, and lets a test
 * override either value through file-scope state. LcidFromLocaleName strips a POSIX name down to
 * language_TERRITORY, looks it up in a fixed table, and falls back to the bare language.
 * UserDefaultLcid and DecimalSeparator return their override when one is set, and only otherwise
 * ask QLocale::system().
 */
#include "sys/locale.h"

#include <QLocale>

#include <array>
#include <utility>

namespace corvimo::sys {
namespace {

// Zero means no override. SetUserLocaleForTesting writes this and g_separatorOverride together; a
// null QChar likewise turns the separator override off.
long g_lcidOverride = 0;
QChar g_separatorOverride;

struct LocaleEntry {
  const char* name;  // language_TERRITORY, or a bare language as fallback
  long lcid;
};

// The locales an operator is likely to run the host in. A language alone maps
// to its primary territory.
constexpr std::array kLocales = {
    LocaleEntry{"en_US", 1033}, LocaleEntry{"en_GB", 2057}, LocaleEntry{"en_CA", 4105},
    LocaleEntry{"en_AU", 3081}, LocaleEntry{"en", 1033},    LocaleEntry{"de_DE", 1031},
    LocaleEntry{"de_AT", 3079}, LocaleEntry{"de_CH", 2055}, LocaleEntry{"de", 1031},
    LocaleEntry{"fr_FR", 1036}, LocaleEntry{"fr_CA", 3084}, LocaleEntry{"fr_BE", 2060},
    LocaleEntry{"fr_CH", 4108}, LocaleEntry{"fr", 1036},    LocaleEntry{"it_IT", 1040},
    LocaleEntry{"it", 1040},    LocaleEntry{"es_ES", 3082}, LocaleEntry{"es_MX", 2058},
    LocaleEntry{"es", 3082},    LocaleEntry{"pt_BR", 1046}, LocaleEntry{"pt_PT", 2070},
    LocaleEntry{"pt", 2070},    LocaleEntry{"nl_NL", 1043}, LocaleEntry{"nl_BE", 2067},
    LocaleEntry{"nl", 1043},    LocaleEntry{"sv_SE", 1053}, LocaleEntry{"sv", 1053},
    LocaleEntry{"da_DK", 1030}, LocaleEntry{"da", 1030},    LocaleEntry{"fi_FI", 1035},
    LocaleEntry{"fi", 1035},    LocaleEntry{"nb_NO", 1044}, LocaleEntry{"no", 1044},
    LocaleEntry{"pl_PL", 1045}, LocaleEntry{"pl", 1045},    LocaleEntry{"cs_CZ", 1029},
    LocaleEntry{"cs", 1029},    LocaleEntry{"hu_HU", 1038}, LocaleEntry{"hu", 1038},
    LocaleEntry{"ru_RU", 1049}, LocaleEntry{"ru", 1049},    LocaleEntry{"tr_TR", 1055},
    LocaleEntry{"tr", 1055},    LocaleEntry{"ja_JP", 1041}, LocaleEntry{"ja", 1041},
    LocaleEntry{"ko_KR", 1042}, LocaleEntry{"ko", 1042},    LocaleEntry{"zh_TW", 1028},
    LocaleEntry{"zh_HK", 3076}, LocaleEntry{"zh_CN", 2052}, LocaleEntry{"zh_SG", 4100},
    LocaleEntry{"zh", 2052},    LocaleEntry{"sk_SK", 1051}, LocaleEntry{"sl_SI", 1060},
    LocaleEntry{"ro_RO", 1048}, LocaleEntry{"el_GR", 1032}, LocaleEntry{"he_IL", 1037},
    LocaleEntry{"th_TH", 1054}, LocaleEntry{"C", 1033},     LocaleEntry{"POSIX", 1033},
};

// Linear, case-insensitive scan in table order, so the first name that matches wins; 0 tells the
// caller the name is unknown.
long Lookup(const QString& key) {
  for (const auto& entry : kLocales) {
    if (key.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.lcid;
  }
  return 0;
}

}  // namespace

long LcidFromLocaleName(const QString& name) {
  // Strip the codeset and modifier: "de_DE.UTF-8@euro" -> "de_DE".
  QString key = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  // Hyphenated names work too: "de-AT" becomes "de_AT" and finds its own entry.
  key.replace(QLatin1Char('-'), QLatin1Char('_'));
  if (long lcid = Lookup(key)) return lcid;
  // Second try with the language alone: "de_LU" is not listed, so its "de" answers 1031; "C.UTF-8"
  // already matched "C" on the first try.
  return Lookup(key.section(QLatin1Char('_'), 0, 0));
}

long UserDefaultLcid() {
  if (g_lcidOverride != 0) return g_lcidOverride;
  const long lcid = LcidFromLocaleName(QLocale::system().name());
  return lcid != 0 ? lcid : 1033;
}

QChar DecimalSeparator() {
  if (!g_separatorOverride.isNull()) return g_separatorOverride;
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // With grouping off, -1.5 at one decimal reads "-1.5" or "-1,5", so index 2 holds the separator;
  // a text shorter than three characters falls back to ".".
  const QString text = locale.toString(-1.5, 'f', 1);
  return text.size() >= 3 ? text.at(2) : QLatin1Char('.');
}

void SetUserLocaleForTesting(long lcid, QChar decimalSeparator) {
  g_lcidOverride = lcid;
  g_separatorOverride = decimalSeparator;
}

}  // namespace corvimo::sys
