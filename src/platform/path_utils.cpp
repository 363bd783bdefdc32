#include "platform/path_utils.h"

#include "sys/paths.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace corvimo::platform {
namespace {

bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

bool IsDriveQualified(const QString& path) { return path.size() >= 2 && path.at(1) == QLatin1Char(':'); }

bool IsAbsolute(const QString& path) {
  return IsDriveQualified(path) || (!path.isEmpty() && IsSeparator(path.front()));
}

// Only blanks, as the system trims its texts; a tab is part of a name.
QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
  while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.mid(begin, end - begin);
}

QString TrimTrailingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.left(end);
}

bool HasWildcard(const QString& name) {
  return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// "*" matches any run of characters, "?" exactly one; everything else matches
// itself. Iterative, with one backtrack point for the last "*", so a long
// name with many stars cannot take exponential time.
bool WildcardMatch(QStringView pattern, QStringView name) {
  qsizetype p = 0;
  qsizetype n = 0;
  qsizetype starAt = -1;
  qsizetype starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      starAt = p++;
      starName = n;
    } else if (starAt >= 0) {
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
  return p == pattern.size();
}

// A regular file (following links) whose name does not mark it hidden.
bool IsNormalFile(const QByteArray& nativePath, QStringView fileName) {
  if (fileName.isEmpty() || fileName.front() == QLatin1Char('.')) return false;
  struct stat info {};
  return ::stat(nativePath.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool FileExists(const QString& path) {
  // A NUL would end the name early at the system call and test another file.
  if (path.isEmpty() || path.contains(QChar(0))) return false;
  const QString native = sys::ToNativePath(path);
  const qsizetype slash = native.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash < 0 ? QString() : native.left(slash + 1);
  const QString fileName = native.mid(slash + 1);
  if (fileName.isEmpty()) return false;

  if (!HasWildcard(fileName)) return IsNormalFile(QFile::encodeName(native), fileName);

  const QByteArray folderBytes = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folderBytes.constData()));
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const QString entryName = QFile::decodeName(entry->d_name);
    if (!WildcardMatch(fileName, entryName)) continue;
    if (IsNormalFile(QFile::encodeName(folder + entryName), entryName)) return true;
  }
  return false;
}

void AddBackslash(QString& folder) {
  const QString trimmed = TrimTrailingBlanks(folder);
  if (!trimmed.isEmpty() && IsSeparator(trimmed.back())) return;
  folder = trimmed + QLatin1Char('\\');
}

QString ParentFolder(const QString& path) {
  qsizetype i = path.size() - 1;
  while (i >= 0 && IsSeparator(path.at(i))) --i;  // trailing separators
  if (i < 0) {
    // Nothing but separators: a root is its own parent.
    return path.isEmpty() ? QString() : path.left(1);
  }
  for (; i >= 0; --i) {
    const QChar c = path.at(i);
    if (IsSeparator(c)) return path.left(i + 1);
    if (c == QLatin1Char(':') && i == 1) return path.left(2) + QLatin1Char('\\');
  }
  return {};
}

QString JoinPath(const QString& folderText, const QString& nameText) {
  QString folder = TrimBlanks(folderText);
  QString name = TrimBlanks(nameText);
  if (IsAbsolute(name)) return name;

  const auto startsWithPart = [&name](QLatin1String part) {
    return name.startsWith(part) && (name.size() == part.size() || IsSeparator(name.at(part.size())));
  };
  while (true) {
    if (startsWithPart(QLatin1String("."))) {
      name.remove(0, 2);
    } else if (startsWithPart(QLatin1String(".."))) {
      folder = ParentFolder(folder);
      name.remove(0, 3);
    } else {
      break;
    }
  }

  if (folder.isEmpty()) return name;
  AddBackslash(folder);
  return folder + name;
}

}  // namespace corvimo::platform
