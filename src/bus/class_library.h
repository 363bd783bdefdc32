#pragma once

#include "automation/dispatch.h"

#include <memory>

// The entry point of a class library: a shared library of a host
// installation that makes the host's in-process classes (its core data, its
// feature command library) inside an agent's process. It exports, with C
// linkage,
//
//   int corvimo_create_object(const char* progId,
//                             std::shared_ptr<corvimo::automation::Dispatch>* object);
//
// which writes a new object of the class named by progId (UTF-8, compared
// without regard to case) into *object and returns 1, or returns 0 for a
// class it does not have. Library and program are built from the same
// sources by the same compiler, so the C++ types may cross.
namespace corvimo::bus {

inline constexpr const char* kClassLibraryEntry = "corvimo_create_object";

extern "C" {
using ClassLibraryEntry = int (*)(const char* progId, std::shared_ptr<automation::Dispatch>* object);
}

}  // namespace corvimo::bus
