#include "automation/dispatch.h"

namespace corvimo::automation {

const Variant& ArgAt(const Args& args, std::size_t n) {
  static const Variant missing = Variant::Missing();
  return n < args.size() ? args[n] : missing;
}

Variant& ArgRef(Args& args, std::size_t n) {
  if (n >= args.size()) Raise(errc::WrongArgumentCount);
  return args[n];
}

bool HasArg(const Args& args, std::size_t n) { return n < args.size() && !args[n].IsMissing(); }

Variant Invoke(const ObjectRef& object, const QString& member, CallKind kind, Args& args) {
  if (!object) Raise(errc::ObjectNotSet, member);
  // `object` is often the caller's own member. A member that waits runs
  // nested events, and one of them (the host's Terminate) may drop that
  // reference; the object must live until its member returns, so the call
  // holds a reference of its own.
  const ObjectRef called = object;
  return called->Invoke(member, kind, args);
}

namespace {

// Builds the argument vector, calls, and copies by-reference results back
// into the caller's variables.
Variant CallWith(const ObjectRef& object, const QString& member, CallKind kind,
                 std::initializer_list<Arg> list, const Variant* letValue) {
  Args args;
  args.reserve(list.size() + 1);
  for (const Arg& a : list) args.push_back(a.Value());
  if (letValue != nullptr) args.push_back(*letValue);
  Variant result = Invoke(object, member, kind, args);
  // A member gets the vector by reference and could shrink it; never read
  // past what is left.
  std::size_t k = 0;
  for (const Arg& a : list) {
    if (k >= args.size()) break;
    if (a.Ref() != nullptr) *a.Ref() = args[k];
    ++k;
  }
  return result;
}

}  // namespace

Variant Call(const ObjectRef& object, const QString& member, std::initializer_list<Arg> args) {
  return CallWith(object, member, CallKind::Method, args, nullptr);
}

Variant Get(const ObjectRef& object, const QString& member, std::initializer_list<Arg> index) {
  return CallWith(object, member, CallKind::PropertyGet, index, nullptr);
}

void Let(const ObjectRef& object, const QString& member, const Variant& value, std::initializer_list<Arg> index) {
  CallWith(object, member, CallKind::PropertyLet, index, &value);
}

}  // namespace corvimo::automation
