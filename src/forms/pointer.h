#pragma once

#include "forms/screen.h"

#include <QCursor>

namespace corvimo::forms {

// The cursor that shows a pointer shape; Default gives the arrow.
QCursor CursorFor(PointerShape shape);

}  // namespace corvimo::forms
