#pragma once

#include "automation/variant.h"

#include <QString>

#include <functional>
#include <optional>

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
// The factory registered for a ProgID, nullopt when there is none: what a
// caller that replaces a class for a while puts back afterwards.
std::optional<ClassFactory> RegisteredFactory(const QString& progId);

// Consulted for a ProgID with no in-process factory; returns an empty
// reference when it cannot provide the object either.
void SetClassResolver(std::function<ObjectRef(const QString& progId)> resolver);
std::function<ObjectRef(const QString& progId)> CurrentClassResolver();

// A new object of the class; raises 429 when no class is registered under
// that name or the factory returns nothing.
ObjectRef CreateObject(const QString& progId);

}  // namespace corvimo::automation
