#pragma once

// The automation error numbers the bridge raises for faults of the
// connection itself; a member's own errors cross unchanged.
namespace corvimo::bus::errc {

inline constexpr long OutOfMemory = 7;        // a message too large or too deeply nested
inline constexpr long Busy = 28;              // too many waits inside each other: out of stack space
inline constexpr long InternalError = 51;     // a member failed with something not an automation error
inline constexpr long PermissionDenied = 70;  // another server refused the caller (AccessDenied)
inline constexpr long AutomationError = 440;  // no answer in time, or a bus fault of no other kind
inline constexpr long ServerUnavailable = 462;  // the process that owns the object has left the bus

}  // namespace corvimo::bus::errc
