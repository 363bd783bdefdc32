/*
 * Reads and writes registry export text, keeping every line it cannot interpret verbatim so it
 * survives a rewrite. Decode chooses UTF-16 or UTF-8 from a byte-order mark and falls back to
 * Latin-1. Parse then makes one pass over the lines, building key blocks through KeyBlockFor and
 * RemoveKeyTree, and uses a per-key hash so a repeated value name overwrites the earlier one in
 * place. String values are stored decoded and re-escaped by Serialize; every other value keeps its
 * original lines, and AnsiData turns their text into bytes on demand. Key paths always compare
 * through NormalizedPath.
 */
#include "sys/reg_file.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace corvimo::sys {
namespace {

// Longest key-path component IsStorableKeyComponent accepts, counted in QString units.
constexpr int kMaxKeyComponent = 255;

QString Decode(const QByteArray& bytes) {
  auto starts = [&](const char* bom, qsizetype n) { return bytes.size() >= n && bytes.left(n) == QByteArray(bom, n); };
  if (starts("\xFF\xFE", 2)) {
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes.mid(2));
  }
  if (starts("\xFE\xFF", 2)) {
    QStringDecoder decoder(QStringDecoder::Utf16BE, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes.mid(2));
  }
  // Without a UTF-16 mark the body is taken as UTF-8, after removing an optional three-byte mark.
  const QByteArray body = starts("\xEF\xBB\xBF", 3) ? bytes.mid(3) : bytes;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8(body);
  // An old ANSI export is no UTF-8; read it byte for byte.
  if (utf8.hasError()) text = QString::fromLatin1(body);
  return text;
}

QStringList SplitLines(const QString& text) {
  // Splits on LF only and drops one trailing CR, so CRLF and LF files give the same lines; a lone
  // CR stays inside its line.
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  return lines;
}

bool IsBlank(const QString& line) { return line.trimmed().isEmpty(); }

// A backslash goes before each backslash and quote, so a"b\c becomes a\"b\\c; ReadQuoted undoes
// exactly this.
QString Escape(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

// Reads a quoted text starting at line[pos] == '"'. On success pos is behind
// the closing quote. An escape other than \\ and \" keeps both characters.
bool ReadQuoted(const QString& line, qsizetype& pos, QString& out) {
  out.clear();
  qsizetype i = pos + 1;
  while (i < line.size()) {
    const QChar c = line[i];
    if (c == QLatin1Char('"')) {
      pos = i + 1;
      return true;
    }
    if (c == QLatin1Char('\\') && i + 1 < line.size()) {
      const QChar next = line[i + 1];
      if (next == QLatin1Char('\\') || next == QLatin1Char('"')) {
        out += next;
      } else {
        out += c;
        out += next;
      }
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  // The line ended before a closing quote: false, and pos stays where it was.
  return false;
}

void SkipSpaces(const QString& line, qsizetype& pos) {
  while (pos < line.size() && (line[pos] == QLatin1Char(' ') || line[pos] == QLatin1Char('\t'))) ++pos;
}

bool EqualNames(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasLineBreakOrNul(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0));
}

// The name part of a value line: "@" or a quoted name.
QString NameText(const QString& name) {
  // The empty name is the key's default value, which the file writes as @.
  return name.isEmpty() ? QStringLiteral("@") : QLatin1Char('"') + Escape(name) + QLatin1Char('"');
}

// A continuation line of hex data: not blank and not the start of a key, a
// value or a comment.
bool IsContinuation(const QString& line) {
  const QString t = line.trimmed();
  if (t.isEmpty()) return false;
  const QChar c = t[0];
  // A line starting with [, ", @ or ; begins a new item, so it ends a value even when the line
  // before it ended in "\".
  return c != QLatin1Char('[') && c != QLatin1Char('"') && c != QLatin1Char('@') && c != QLatin1Char(';');
}

// Joins the data of an Other value's lines: each line's trailing "\" and the
// blanks around the pieces go.
QString JoinData(const QString& first, const QStringList& more) {
  auto piece = [](QString s) {
    s = s.trimmed();
    // Example: "hex:41,42,\" followed by "  43" joins to "hex:41,42,43".
    if (s.endsWith(QLatin1Char('\\'))) s.chop(1);
    return s.trimmed();
  };
  QString data = piece(first);
  for (const QString& line : more) data += piece(line);
  return data;
}

// Bytes of comma-separated hex pairs ("41,00,42"); nullopt when malformed.
std::optional<QByteArray> HexBytes(const QString& text) {
  QByteArray bytes;
  // Blank text gives zero bytes, not a failure.
  if (text.trimmed().isEmpty()) return bytes;
  const QStringList parts = text.split(QLatin1Char(','));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString p = parts[i].trimmed();
    // Only an empty last piece is forgiven: "41,42," gives two bytes, while "41,,42" fails.
    if (p.isEmpty() && i == parts.size() - 1) break;  // a trailing comma
    bool ok = false;
    const uint v = p.toUInt(&ok, 16);
    // Each piece must be at most two hex digits worth at most 0xFF; "100" or "4g" rejects the
    // whole text.
    if (!ok || p.size() > 2 || v > 0xFF) return std::nullopt;
    bytes.append(static_cast<char>(v));
  }
  return bytes;
}

QStringList HexLines(const QString& nameText, const QString& typeTag, const QByteArray& bytes) {
  // regedit's shape: about 80 columns, continuation lines indented by two.
  QStringList lines;
  QString line = nameText + QLatin1Char('=') + typeTag;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    line += QStringLiteral("%1").arg(static_cast<uchar>(bytes[i]), 2, 16, QLatin1Char('0'));
    if (i + 1 < bytes.size()) {
      line += QLatin1Char(',');
      // After a comma, a line that has reached 76 characters ends in "\" and the next one starts
      // with two blanks. The last byte gets no comma, so the final line never ends in "\".
      if (line.size() >= 76) {
        lines << line + QLatin1Char('\\');
        line = QStringLiteral("  ");
      }
    }
  }
  lines << line;
  return lines;
}

}  // namespace

// Empty pieces drop out and the result is case-folded, so a path with doubled, leading or trailing
// backslashes in any case gives the same key.
QString RegFile::NormalizedPath(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  return parts.join(QLatin1Char('\\')).toCaseFolded();
}

// Resets out first. The only failure is a first non-blank line that is neither header, and only
// that case sets error. Lines it cannot interpret are kept, never rejected.
bool RegFile::Parse(const QByteArray& bytes, RegFile& out, QString* error) {
  out = RegFile();
  const QStringList lines = SplitLines(Decode(bytes));
  qsizetype i = 0;
  while (i < lines.size() && IsBlank(lines[i])) ++i;
  // header_ keeps the value of a default RegFile here.
  if (i == lines.size()) return true;  // an empty file: an empty registry
  const QString header = lines[i].trimmed();
  if (header == QLatin1String(kHeader) || header == QLatin1String(kRegedit4Header)) {
    out.header_ = header;
  } else {
    if (error != nullptr) *error = QStringLiteral("not a registry file: the first line is not \"%1\"").arg(QLatin1String(kHeader));
    return false;
  }
  ++i;

  RegFileKey* current = nullptr;
  // Where each value of the current key stands, by case-folded name, so a
  // large key parses in linear time.
  QHash<QString, std::size_t> index;
  // Rebuilt whenever current changes or an entry is erased, because erasing shifts the positions
  // the hash holds.
  auto reindex = [&] {
    index.clear();
    if (current == nullptr) return;
    for (std::size_t n = 0; n < current->entries.size(); ++n) {
      if (current->entries[n].IsValue()) index.insert(current->entries[n].name.toCaseFolded(), n);
    }
  };
  // Lines before any key go to the preamble; later ones become entries of the current key that
  // carry only the raw line.
  auto keepVerbatim = [&](const QString& line) {
    if (current == nullptr) {
      out.preamble_ << line;
    } else {
      RegFileEntry entry;
      entry.lines << line;
      current->entries.push_back(std::move(entry));
    }
  };

  for (; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    const QChar first = trimmed[0];

    if (first == QLatin1Char('[')) {
      // Takes the last "]", so a path containing "]" still parses. A "]" that is not the last
      // character, or a path that normalizes to nothing, keeps the line verbatim.
      const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
      QString path = close > 0 ? trimmed.mid(1, close - 1) : QString();
      const bool remove = path.startsWith(QLatin1Char('-'));
      if (remove) path.remove(0, 1);
      if (close != trimmed.size() - 1 || NormalizedPath(path).isEmpty()) {
        keepVerbatim(line);
      } else if (remove) {
        // Removes the key and every sub-key parsed so far. With current cleared, value lines up to
        // the next header land in the preamble.
        out.RemoveKeyTree(path);
        current = nullptr;
      } else {
        // A header repeated for the same key reuses the first block, so the values of both blocks
        // merge.
        current = &out.KeyBlockFor(path);
      }
      reindex();
      continue;
    }

    // With no current key, or a line starting with anything but " or @, the line is kept as it
    // stands.
    if (current == nullptr || (first != QLatin1Char('"') && first != QLatin1Char('@'))) {
      keepVerbatim(line);
      continue;
    }

    // A value line: @ or "name", then "=", then the data.
    qsizetype pos = line.indexOf(first);
    QString name;
    if (first == QLatin1Char('@')) {
      ++pos;
    } else if (!ReadQuoted(line, pos, name)) {
      keepVerbatim(line);
      continue;
    }
    SkipSpaces(line, pos);
    if (pos >= line.size() || line[pos] != QLatin1Char('=')) {
      keepVerbatim(line);
      continue;
    }
    ++pos;
    SkipSpaces(line, pos);
    const QString rest = line.mid(pos);

    // "name"=- erases an earlier value of that name. The line itself is never kept, even when no
    // such value exists.
    if (rest.trimmed() == QLatin1String("-")) {
      if (out.DeleteValue(current->path, name)) reindex();
      continue;
    }

    RegFileEntry entry;
    entry.name = name;
    // The quoted data must close and be followed only by blanks; otherwise the whole line stays
    // verbatim.
    if (rest.startsWith(QLatin1Char('"'))) {
      qsizetype p = 0;
      QString data;
      if (!ReadQuoted(rest, p, data) || !rest.mid(p).trimmed().isEmpty()) {
        keepVerbatim(line);
        continue;
      }
      entry.kind = RegFileEntry::Kind::String;
      entry.text = data;
    } else {
      entry.kind = RegFileEntry::Kind::Other;
      entry.lines << line;
      QStringList more;
      // Takes following lines while the current one ends in "\" and the next looks like data, so a
      // header right after a trailing "\" ends the value.
      while (lines[i].trimmed().endsWith(QLatin1Char('\\')) && i + 1 < lines.size() &&
             IsContinuation(lines[i + 1])) {
        ++i;
        entry.lines << lines[i];
        more << lines[i];
      }
      entry.text = JoinData(rest, more);
    }

    // Given twice: the last data at the first place.
    const QString folded = name.toCaseFolded();
    // A later value of the same name replaces the earlier one at the earlier one's position.
    if (const auto at = index.constFind(folded); at != index.constEnd()) {
      current->entries[*at] = std::move(entry);
    } else {
      index.insert(folded, current->entries.size());
      current->entries.push_back(std::move(entry));
    }
  }
  return true;
}

// Writes the header and a blank line, then the preamble and a blank line, then each key with its
// entries and a closing blank line. Output is UTF-8 with CRLF even when the input was UTF-16;
// string values are re-escaped, other values written as their stored lines.
QByteArray RegFile::Serialize() const {
  QString text;
  const QString eol = QStringLiteral("\r\n");
  text += header_ + eol + eol;
  for (const QString& line : preamble_) text += line + eol;
  if (!preamble_.isEmpty()) text += eol;
  for (const RegFileKey& key : keys_) {
    text += QLatin1Char('[') + key.path + QLatin1Char(']') + eol;
    for (const RegFileEntry& entry : key.entries) {
      if (entry.kind == RegFileEntry::Kind::String) {
        text += NameText(entry.name) + QStringLiteral("=\"") + Escape(entry.text) + QLatin1Char('"') + eol;
      } else {
        for (const QString& line : entry.lines) text += line + eol;
      }
    }
    text += eol;
  }
  return text.toUtf8();
}

RegFileKey* RegFile::FindKeyBlock(const QString& normalized) {
  for (RegFileKey& key : keys_) {
    // Linear search that normalizes every stored path on each call.
    if (NormalizedPath(key.path) == normalized) return &key;
  }
  return nullptr;
}

const RegFileKey* RegFile::FindKeyBlock(const QString& normalized) const {
  for (const RegFileKey& key : keys_) {
    if (NormalizedPath(key.path) == normalized) return &key;
  }
  return nullptr;
}

RegFileKey& RegFile::KeyBlockFor(const QString& path) {
  const QString normalized = NormalizedPath(path);
  if (RegFileKey* key = FindKeyBlock(normalized)) return *key;
  // A key listed only through its sub-keys goes before the first of them,
  // where an export would list it.
  const QString prefix = normalized + QLatin1Char('\\');
  // Example: with blocks a\b and a\c present, KeyBlockFor("a") inserts a before a\b. With no
  // sub-key, find_if yields end and the block is appended.
  auto at = std::find_if(keys_.begin(), keys_.end(),
                         [&](const RegFileKey& k) { return NormalizedPath(k.path).startsWith(prefix); });
  return *keys_.insert(at, RegFileKey{path, {}});
}

void RegFile::RemoveKeyTree(const QString& path) {
  const QString normalized = NormalizedPath(path);
  const QString prefix = normalized + QLatin1Char('\\');
  // The prefix ends in "\", so removing "a" also removes "a\x" but leaves "ab".
  std::erase_if(keys_, [&](const RegFileKey& k) {
    const QString n = NormalizedPath(k.path);
    return n == normalized || n.startsWith(prefix);
  });
}

bool RegFile::KeyExists(const QString& path) const {
  const QString normalized = NormalizedPath(path);
  // A key counts as existing when it has its own block or when any sub-key has one.
  if (normalized.isEmpty()) return false;
  const QString prefix = normalized + QLatin1Char('\\');
  return std::any_of(keys_.begin(), keys_.end(), [&](const RegFileKey& k) {
    const QString n = NormalizedPath(k.path);
    return n == normalized || n.startsWith(prefix);
  });
}

bool RegFile::IsStorableKeyComponent(const QString& name) {
  return name.size() <= kMaxKeyComponent && !HasLineBreakOrNul(name);
}

bool RegFile::AddKey(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  // "[-path]" would remove the key on the next read.
  if (parts.isEmpty() || parts.first().startsWith(QLatin1Char('-'))) return false;
  for (const QString& part : parts) {
    if (!IsStorableKeyComponent(part)) return false;
  }
  // A new key is appended with its cleaned path. An existing key, even one implied only by
  // sub-keys, adds no block here.
  if (!KeyExists(path)) keys_.push_back(RegFileKey{parts.join(QLatin1Char('\\')), {}});
  return true;
}

const RegFileEntry* RegFile::FindValue(const QString& keyPath, const QString& name) const {
  const RegFileKey* key = FindKeyBlock(NormalizedPath(keyPath));
  if (key == nullptr) return nullptr;
  for (const RegFileEntry& entry : key->entries) {
    if (entry.IsValue() && EqualNames(entry.name, name)) return &entry;
  }
  return nullptr;
}

bool RegFile::SetString(const QString& keyPath, const QString& name, const QString& data) {
  // The key must already exist, at least through a sub-key; KeyBlockFor then makes its block if
  // needed.
  if (!KeyExists(keyPath) || HasLineBreakOrNul(name)) return false;
  RegFileKey& key = KeyBlockFor(keyPath);
  RegFileEntry entry;
  entry.kind = RegFileEntry::Kind::String;
  entry.name = name;
  entry.text = data;
  auto existing = std::find_if(key.entries.begin(), key.entries.end(),
                               [&](const RegFileEntry& e) { return e.IsValue() && EqualNames(e.name, name); });
  // Overwriting keeps the stored name's spelling, so setting "Foo" over "foo" still writes "foo".
  if (existing != key.entries.end()) entry.name = existing->name;

  if (HasLineBreakOrNul(data)) {
    // A line break cannot stand inside "...": keep the text exactly as
    // hex(1) bytes, UTF-16 in a version 5 file.
    const QByteArray bytes =
        IsRegedit4() ? data.toUtf8()
                     : QByteArray(reinterpret_cast<const char*>(data.utf16()), data.size() * 2);
    entry.kind = RegFileEntry::Kind::Other;
    entry.lines = HexLines(NameText(entry.name), QStringLiteral("hex(1):"), bytes);
    const QString first = entry.lines.first();
    // Fills text with the same joined "hex(1):..." form Parse would build, so AnsiData reads it
    // back alike.
    entry.text = JoinData(first.mid(first.indexOf(QLatin1Char('=')) + 1), entry.lines.mid(1));
  }

  if (existing != key.entries.end()) {
    *existing = std::move(entry);
  } else {
    key.entries.push_back(std::move(entry));
  }
  return true;
}

// Erases only the first value matching the name; false when the key or the value is missing.
bool RegFile::DeleteValue(const QString& keyPath, const QString& name) {
  RegFileKey* key = FindKeyBlock(NormalizedPath(keyPath));
  if (key == nullptr) return false;
  auto it = std::find_if(key->entries.begin(), key->entries.end(),
                         [&](const RegFileEntry& e) { return e.IsValue() && EqualNames(e.name, name); });
  if (it == key->entries.end()) return false;
  key->entries.erase(it);
  return true;
}

std::vector<const RegFileEntry*> RegFile::Values(const QString& keyPath) const {
  std::vector<const RegFileEntry*> values;
  const RegFileKey* key = FindKeyBlock(NormalizedPath(keyPath));
  if (key == nullptr) return values;
  for (const RegFileEntry& entry : key->entries) {
    if (entry.IsValue()) values.push_back(&entry);
  }
  return values;
}

// Turns a value's data into bytes: string values give their UTF-8 text, other values are parsed
// from their tag and hex text. Returns nullopt for any other kind, a missing ":", an unknown tag
// or bad hex.
std::optional<QByteArray> RegFile::AnsiData(const RegFileEntry& value) const {
  if (value.kind == RegFileEntry::Kind::String) return value.text.toUtf8();
  if (value.kind != RegFileEntry::Kind::Other) return std::nullopt;
  const QString data = value.text;
  const qsizetype colon = data.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  const QString tag = data.left(colon).trimmed().toLower();
  const QString body = data.mid(colon + 1);
  // Needs exactly eight hex digits; the bytes come out low byte first, so "dword:00000102" gives
  // 02,01,00,00.
  if (tag == QLatin1String("dword")) {
    const QString digits = body.trimmed();
    bool ok = false;
    const uint v = digits.toUInt(&ok, 16);
    if (!ok || digits.size() != 8) return std::nullopt;
    QByteArray bytes(4, '\0');
    for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    return bytes;
  }
  int type = 3;  // hex: is binary data
  if (tag != QLatin1String("hex")) {
    if (!tag.startsWith(QLatin1String("hex(")) || !tag.endsWith(QLatin1Char(')'))) return std::nullopt;
    bool ok = false;
    // The number between the parentheses is read as hex: "hex(2)" gives 2, and plain "hex" keeps
    // 3.
    type = tag.mid(4, tag.size() - 5).toInt(&ok, 16);
    if (!ok) return std::nullopt;
  }
  std::optional<QByteArray> bytes = HexBytes(body);
  if (!bytes) return std::nullopt;
  // In a version-5 file, types 1, 2 and 7 hold little-endian UTF-16 pairs and are handed out as
  // UTF-8: 41,00,42,00 gives "AB", and an odd last byte is dropped.
  const bool stringType = type == 1 || type == 2 || type == 7;
  if (stringType && !IsRegedit4()) {
    // The ANSI functions hand out the UTF-16 text converted.
    const qsizetype units = bytes->size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype u = 0; u < units; ++u) {
      text[u] = QChar(static_cast<ushort>(static_cast<uchar>((*bytes)[2 * u]) |
                                          (static_cast<uchar>((*bytes)[2 * u + 1]) << 8)));
    }
    return text.toUtf8();
  }
  // Every other type, and every type in a REGEDIT4 file, gives the raw bytes.
  return bytes;
}

}  // namespace corvimo::sys
