// Feeds arbitrary INI text to the profile reader and writer. A write must read
// back, must leave every other entry reading as before, and must not touch
// the bytes of the lines it does not change.
// links: corvimo_sys
#include "sys/ini_file.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using corvimo::sys::IniText;

namespace {

QString Pick(FuzzedDataProvider& in) {
  static const char* const kNames[] = {"Sec", "sec", "MeasureWizard", "Mode", "Key", " key ", "LastSeqUsed", "a=b", "[x", ";c", ""};
  if (in.ConsumeBool()) return QString::fromLatin1(kNames[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)]);
  return QString::fromUtf8(in.ConsumeRandomLengthString(12));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const QString section = Pick(in);
  const QString key = Pick(in);
  const QString value = QString::fromUtf8(in.ConsumeRandomLengthString(20));
  const QString otherSection = Pick(in);
  const QString otherKey = Pick(in);
  const std::string rest = in.ConsumeRemainingBytesAsString();
  const QByteArray before(rest.data(), static_cast<qsizetype>(rest.size()));

  IniText text(before);
  (void)text.Value(section, key);
  const auto otherBefore = text.Value(otherSection, otherKey);
  if (!text.Set(section, key, value)) {
    if (text.Bytes() != before) std::abort();  // a refused write changes nothing
    return 0;
  }
  // The value reads back as the profile functions read it: trimmed of blanks
  // and of one pair of quotes.
  QString expected = value;
  while (!expected.isEmpty() && (expected.front() == u' ' || expected.front() == u'\t')) expected.remove(0, 1);
  while (!expected.isEmpty() && (expected.back() == u' ' || expected.back() == u'\t')) expected.chop(1);
  if (expected.size() >= 2 && (expected.front() == u'"' || expected.front() == u'\'') && expected.back() == expected.front()) {
    expected = expected.mid(1, expected.size() - 2);
  }
  const auto got = text.Value(section, key);
  if (!got || *got != expected) {
    std::fprintf(stderr, "section [%s] key [%s] value [%s] read [%s]\n", qPrintable(section), qPrintable(key),
                 qPrintable(value), got ? qPrintable(*got) : "<missing>");
    std::abort();
  }

  const bool sameEntry = section.trimmed().compare(otherSection.trimmed(), Qt::CaseInsensitive) == 0 &&
                         key.trimmed().compare(otherKey.trimmed(), Qt::CaseInsensitive) == 0;
  if (!sameEntry && text.Value(otherSection, otherKey) != otherBefore) std::abort();

  // Nothing is lost: the old bytes are still there around the change, as a
  // common prefix and suffix that together cover all but the changed line.
  const QByteArray& after = text.Bytes();
  qsizetype prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  const QByteArray removed = before.mid(prefix, before.size() - prefix - suffix);
  if (removed.contains('\n')) std::abort();  // at most part of one line was replaced
  return 0;
}
