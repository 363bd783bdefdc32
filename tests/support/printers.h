#pragma once

// Readable failure messages: GoogleTest prints QString and Variant values as
// text instead of raw bytes. Include in any test that compares them.
#include "automation/variant.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace corvimo::automation {

inline void PrintTo(const Variant& value, std::ostream* os) {
  *os << value.TypeName().toStdString();
  if (value.IsNumber() || value.IsString()) *os << ' ' << '"' << value.ToString().toStdString() << '"';
}

}  // namespace corvimo::automation
