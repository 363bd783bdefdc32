#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

// String-table libraries: the files that hold the localized texts of one block
// of 1000 string numbers in one language (for example ENU119000.DLL). The names
// are the ones the string resource code builds; the contents are our own plain
// UTF-8 text format, so translators can edit them with any editor:
//
//   # A comment: a line whose first non-blank character is '#'.
//   119047=An error occurred: %0%.\nStep: %1%
//
// - One string per line: the string number in decimal (leading blanks
//   allowed), optional blanks, the separator '=', and the text, which runs to
//   the end of the line exactly as written (blanks after '=' belong to it).
// - Escapes in the text: "\n" a line break, "\t" a tab, "\\" a backslash. Any
//   other character after a backslash, or a backslash at the end of a line, is
//   an error.
// - Blank lines and comment lines are ignored. Lines end in LF or CR LF; a
//   UTF-8 byte-order mark at the start is allowed.
// - A number may appear only once. Numbers run from 0 to 2147483647.
// - An empty text is allowed, but a lookup reads it as "no such string" (the
//   lookup reports the number of characters copied, and 0 means none).
//
// A file that breaks any rule, is not valid UTF-8 or is larger than
// kMaxStringTableBytes is rejected whole: it does not load, and the loader logs
// the file and line of the first fault.
namespace corvimo::sys {

inline constexpr std::size_t kMaxStringTableBytes = 4 * 1024 * 1024;

class StringTable {
 public:
  struct ParseError {
    int line = 0;  // 1-based; 0 for a fault of the file as a whole
    QString message;
  };

  // Parses the bytes of a table file. On a fault answers nothing and, when
  // asked, says where and what.
  static std::optional<StringTable> Parse(QByteArrayView bytes, ParseError* error = nullptr);
  // Reads and parses a file given by its file-system path.
  static std::optional<StringTable> ReadFile(const QString& fileSystemPath, ParseError* error = nullptr);

  // The text of a string number, or nullptr when the table has none.
  const QString* Find(std::int32_t number) const;
  std::size_t Size() const { return entries_.size(); }
  const std::map<std::int32_t, QString>& Entries() const { return entries_; }

 private:
  std::map<std::int32_t, QString> entries_;
};

// The loaded-library layer: the counterpart of loading a resource library,
// reading a string from it and releasing it. A handle is a number that stays
// unique for the life of the process; 0 is never a handle.
using StringLibraryHandle = std::uintptr_t;

// Loads the table file at a system path ("\" separators are turned into "/").
// Answers 0 when the file is missing, unreadable or malformed.
StringLibraryHandle LoadStringLibrary(const QString& systemPath);

// Copies string `number` of a loaded library into `text`, at most
// bufferSize - 1 UTF-16 code units (the last unit is kept for the terminator a
// caller's buffer would need; a surrogate pair is never split), and answers the
// number of units copied. 0 and an empty `text` for an unknown handle, a
// missing string, an empty string or a buffer size below 2.
int LoadLibraryString(StringLibraryHandle library, std::int32_t number, QString& text, int bufferSize);

// Releases a loaded library. False for 0 or a handle that is not loaded.
bool FreeStringLibrary(StringLibraryHandle library);

// How many libraries are loaded now (for tests and diagnostics).
int LoadedStringLibraryCount();

}  // namespace corvimo::sys
