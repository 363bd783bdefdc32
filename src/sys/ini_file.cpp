#include "sys/ini_file.h"

#include <QStringDecoder>
#include <vector>

#include "sys/locked_file.h"
#include "sys/paths.h"

namespace corvimo::sys {
namespace {

// One physical line: where its text starts and ends in the file, and where
// its line end ends.
struct Line {
  qsizetype begin = 0;
  qsizetype end = 0;       // end of the text, before "\r\n", "\n" or a "\r" that ends the file
  qsizetype next = 0;      // start of the next line
  bool terminated = true;  // false for a last line without "\n"
};

std::vector<Line> SplitLines(const QByteArray& bytes) {
  std::vector<Line> lines;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    const qsizetype nl = bytes.indexOf('\n', pos);
    Line line;
    line.begin = pos;
    line.terminated = nl >= 0;
    const qsizetype stop = nl < 0 ? bytes.size() : nl;
    line.end = stop > pos && bytes[stop - 1] == '\r' ? stop - 1 : stop;
    line.next = nl < 0 ? bytes.size() : nl + 1;
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

// The bytes of a line without its line end (and without a byte-order mark
// on the first line).
QByteArray RawLine(const QByteArray& bytes, const Line& line) {
  QByteArray raw = bytes.mid(line.begin, line.end - line.begin);
  if (line.begin == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
  return raw;
}

// UTF-8, or byte for byte when the bytes are no UTF-8 (an old ANSI file).
// Keys and values are decoded apart, so a value written as UTF-8 into a line
// whose key is ANSI still reads back.
QString Decode(const QByteArray& raw) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8(raw);
  if (utf8.hasError()) text = QString::fromLatin1(raw);
  return text;
}

// Blanks as the profile functions trim them.
QString Trim(const QString& text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.mid(b, e - b);
}

QByteArray TrimBytes(const QByteArray& raw) {
  qsizetype b = 0;
  qsizetype e = raw.size();
  while (b < e && (raw[b] == ' ' || raw[b] == '\t')) ++b;
  while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\t')) --e;
  return raw.mid(b, e - b);
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A section header's name, or nullopt when the line is none.
std::optional<QString> SectionName(const QByteArray& raw) {
  const QByteArray t = TrimBytes(raw);
  if (!t.startsWith('[')) return std::nullopt;
  const qsizetype close = t.indexOf(']');
  return Trim(Decode(close < 0 ? t.mid(1) : t.mid(1, close - 1)));
}

bool IsComment(const QByteArray& raw) { return TrimBytes(raw).startsWith(';'); }

// A key line's key, or nullopt when the line is none.
std::optional<QString> KeyName(const QByteArray& raw) {
  if (IsComment(raw)) return std::nullopt;
  const qsizetype eq = raw.indexOf('=');
  if (eq < 0) return std::nullopt;
  return Trim(Decode(raw.left(eq)));
}

QString ValueOf(const QByteArray& raw) {
  QString value = Trim(Decode(raw.mid(raw.indexOf('=') + 1)));
  if (value.size() >= 2) {
    const QChar q = value.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
      value = value.mid(1, value.size() - 2);
  }
  return value;
}

bool HasLineBreakOrNul(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0));
}

// Where a section's lines lie: the header line and the lines up to the next
// header.
struct SectionSpan {
  qsizetype header = -1;
  qsizetype lastEntry = -1;  // the last key line, or the header when none
};

SectionSpan FindSection(const QByteArray& bytes, const std::vector<Line>& lines, const QString& section) {
  SectionSpan span;
  for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
    const QByteArray text = RawLine(bytes, lines[static_cast<std::size_t>(i)]);
    const std::optional<QString> name = SectionName(text);
    if (span.header >= 0) {
      if (name) break;
      if (KeyName(text)) span.lastEntry = i;
    } else if (name && SameName(*name, section)) {
      span.header = span.lastEntry = i;
    }
  }
  return span;
}

// What ends a last line that has no line end: a "\r" already there only
// needs its "\n".
QByteArray Ending(const Line& line, const QByteArray& eol) { return line.end < line.next ? "\n" : eol; }

}  // namespace

std::optional<QString> IniText::Value(const QString& section, const QString& key) const {
  const QString wantSection = Trim(section);
  const QString wantKey = Trim(key);
  bool inSection = false;
  for (const Line& line : SplitLines(bytes_)) {
    const QByteArray text = RawLine(bytes_, line);
    if (const std::optional<QString> name = SectionName(text)) {
      if (inSection) return std::nullopt;  // only the first matching section counts
      inSection = SameName(*name, wantSection);
      continue;
    }
    if (!inSection) continue;
    const std::optional<QString> name = KeyName(text);
    if (name && SameName(*name, wantKey)) return ValueOf(text);
  }
  return std::nullopt;
}

bool IniText::CanWrite(const QString& section, const QString& key, const QString& value) {
  const QString s = Trim(section);
  const QString k = Trim(key);
  if (s.isEmpty()) return false;
  if (HasLineBreakOrNul(s) || HasLineBreakOrNul(k) || HasLineBreakOrNul(value)) return false;
  if (s.contains(QLatin1Char(']'))) return false;
  if (k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
    return false;
  return true;
}

bool IniText::Set(const QString& section, const QString& key, const QString& value) {
  if (!CanWrite(section, key, value)) return false;
  const QString wantSection = Trim(section);
  const QString wantKey = Trim(key);
  const std::vector<Line> lines = SplitLines(bytes_);

  // New lines end as the file's first line does.
  QByteArray eol = "\n";
  if (!lines.empty() && lines.front().terminated && lines.front().next > lines.front().end + 1) eol = "\r\n";

  const SectionSpan span = FindSection(bytes_, lines, wantSection);
  if (span.header >= 0) {
    for (qsizetype i = span.header + 1; i <= span.lastEntry; ++i) {
      const Line& line = lines[static_cast<std::size_t>(i)];
      const QByteArray text = RawLine(bytes_, line);
      const std::optional<QString> name = KeyName(text);
      if (!name || !SameName(*name, wantKey)) continue;
      // Keep the line up to "=" and the blanks after it; replace the rest.
      const QByteArray raw = bytes_.mid(line.begin, line.end - line.begin);
      qsizetype keep = raw.indexOf('=') + 1;
      while (keep < raw.size() && (raw[keep] == ' ' || raw[keep] == '\t')) ++keep;
      bytes_.replace(line.begin + keep, line.end - line.begin - keep, value.toUtf8());
      return true;
    }
    const Line& after = lines[static_cast<std::size_t>(span.lastEntry)];
    QByteArray insert = (wantKey + QLatin1Char('=') + value).toUtf8() + eol;
    qsizetype at = after.next;
    if (!after.terminated) insert.prepend(Ending(after, eol));  // the last line had no line end
    bytes_.insert(at, insert);
    return true;
  }

  QByteArray tail;
  if (!bytes_.isEmpty()) {
    if (!lines.back().terminated) tail += Ending(lines.back(), eol);
    const Line& last = lines.back();
    if (!TrimBytes(RawLine(bytes_, last)).isEmpty()) tail += eol;  // a blank line between sections
  }
  tail += (QLatin1Char('[') + wantSection + QLatin1Char(']')).toUtf8() + eol;
  tail += (wantKey + QLatin1Char('=') + value).toUtf8() + eol;
  bytes_ += tail;
  return true;
}

std::optional<QString> ReadProfileString(const QString& path, const QString& section, const QString& key) {
  if (IsBlankPath(path)) return std::nullopt;
  QByteArray bytes;
  if (ReadWholeFile(path, bytes) != ReadStatus::Ok) return std::nullopt;
  return IniText(std::move(bytes)).Value(section, key);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
  if (IsBlankPath(path) || !IniText::CanWrite(section, key, value)) return false;
  const RewriteStatus status =
      RewriteFileLocked(path, [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
        IniText text(current.value_or(QByteArray()));
        if (!text.Set(section, key, value)) return std::nullopt;
        if (current && text.Bytes() == *current) return std::nullopt;  // already so
        return text.Bytes();
      });
  return status != RewriteStatus::Failed;
}

}  // namespace corvimo::sys
