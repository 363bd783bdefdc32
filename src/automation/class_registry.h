#pragma once

#include "automation/variant.h"

#include <QString>

#include <functional>

// Objects are created by ProgID, as the host creates the agent and the agent
// creates the host's core-data object and feature command library. In-process
// classes register a factory at start-up; a later out-of-process step adds a
// resolver that starts or finds a server and returns a proxy.
namespace corvimo::automation {

using ClassFactory = std::function<ObjectRef()>;

// Registers (or replaces) the factory for a ProgID; ProgIDs compare without
// regard to case.
void RegisterClass(const QString& progId, ClassFactory factory);
void UnregisterClass(const QString& progId);
bool IsClassRegistered(const QString& progId);

// Consulted for a ProgID with no in-process factory; returns an empty
// reference when it cannot provide the object either.
void SetClassResolver(std::function<ObjectRef(const QString& progId)> resolver);

// A new object of the class; raises 429 when no class is registered under
// that name or the factory returns nothing.
ObjectRef CreateObject(const QString& progId);

}  // namespace corvimo::automation
