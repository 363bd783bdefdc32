#pragma once

#include "automation/error.h"
#include "automation/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// Late-bound calls by member name. Every object that the host or the agent can
// see implements Dispatch; callers use Call/Get/Let below, which work the same
// for an object in this process and for a proxy of one in another.
namespace corvimo::automation {

enum class CallKind { Method, PropertyGet, PropertyLet };

// The arguments of one call, in order. A property let carries the new value as
// its last argument, after any index arguments. A member that takes an
// argument by reference writes the new value back into its slot.
using Args = std::vector<Variant>;

class Dispatch : public std::enable_shared_from_this<Dispatch> {
 public:
  virtual ~Dispatch() = default;

  // Runs a member by name (case-insensitive). An unknown member, or a member
  // that has no half of that kind, raises 438.
  virtual Variant Invoke(const QString& member, CallKind kind, Args& args) = 0;

  // The dispatch id of a member half, -1 when there is none.
  virtual int DispId(const QString& /*member*/, CallKind /*kind*/) const { return -1; }
};

// The n-th argument (from 0), or Missing when the caller gave fewer.
const Variant& ArgAt(const Args& args, std::size_t n);
// The n-th argument for writing back; raises 450 when the caller gave fewer.
Variant& ArgRef(Args& args, std::size_t n);
// True when the n-th argument was given and is not Missing.
bool HasArg(const Args& args, std::size_t n);

// Marks a caller's variable as passed by reference: after the call it holds
// what the member wrote back. A call that raises writes nothing back, the same
// in this process as across a process boundary, where an error reply carries
// no arguments.
class ByRef {
 public:
  explicit ByRef(Variant& target) : target_(&target) {}
  Variant& Target() const { return *target_; }

 private:
  Variant* target_;
};

// One argument at a call site: a value, or a variable passed by reference.
class Arg {
 public:
  template <class T, std::enable_if_t<std::is_constructible_v<Variant, T>, int> = 0>
  Arg(T&& value) : value_(std::forward<T>(value)) {}  // NOLINT: implicit by design
  Arg(ByRef ref) : value_(ref.Target()), ref_(&ref.Target()) {}

  const Variant& Value() const { return value_; }
  Variant* Ref() const { return ref_; }

 private:
  Variant value_;
  Variant* ref_ = nullptr;
};

// Calls through a reference; an empty reference raises 91. Each call holds a
// reference of its own to the object until the member returns, so a call in
// which the caller's reference is dropped (a nested Terminate) still ends on a
// live object.
Variant Invoke(const ObjectRef& object, const QString& member, CallKind kind, Args& args);
Variant Call(const ObjectRef& object, const QString& member, std::initializer_list<Arg> args = {});
Variant Get(const ObjectRef& object, const QString& member, std::initializer_list<Arg> index = {});
void Let(const ObjectRef& object, const QString& member, const Variant& value,
         std::initializer_list<Arg> index = {});

// The member declarations of one class, shared by all its objects. Members are
// declared once, in interface order; each declared half (method, get, let)
// takes the next dispatch id.
template <class T>
class MemberTable {
 public:
  using Handler = std::function<Variant(T&, Args&)>;

  MemberTable& Method(const char* name, Handler handler) { return Add(name, CallKind::Method, std::move(handler)); }
  MemberTable& Get(const char* name, Handler handler) { return Add(name, CallKind::PropertyGet, std::move(handler)); }
  MemberTable& Let(const char* name, Handler handler) { return Add(name, CallKind::PropertyLet, std::move(handler)); }

  Variant Invoke(T& self, const QString& name, CallKind kind, Args& args) const {
    const Entry* entry = Find(name, kind);
    if (entry == nullptr) Raise(errc::NoSuchMember, name);
    return entry->handler(self, args);
  }

  int DispId(const QString& name, CallKind kind) const {
    const Entry* entry = Find(name, kind);
    return entry == nullptr ? -1 : entry->dispId;
  }

  int Count() const { return static_cast<int>(entries_.size()); }
  // The member names in declaration order, one per declared half.
  QStringList Names() const {
    QStringList names;
    for (const Entry& e : entries_) names << e.name;
    return names;
  }
  CallKind KindAt(int dispId) const { return entries_.at(static_cast<std::size_t>(dispId)).kind; }

 private:
  struct Entry {
    QString name;
    CallKind kind;
    Handler handler;
    int dispId;
  };

  MemberTable& Add(const char* name, CallKind kind, Handler handler) {
    const QString text = QString::fromLatin1(name);
    const int id = static_cast<int>(entries_.size());
    entries_.push_back({text, kind, std::move(handler), id});
    index_.insert(Key(text, kind), id);
    return *this;
  }

  static QString Key(const QString& name, CallKind kind) {
    return name.toUpper() + QLatin1Char('#') + QString::number(static_cast<int>(kind));
  }

  // A read by name may reach a method and a call may reach a property get,
  // as automation callers that read a value pass both kinds at once; a let
  // only reaches a let.
  const Entry* Find(const QString& name, CallKind kind) const {
    if (const Entry* exact = FindExact(name, kind)) return exact;
    if (kind == CallKind::Method) return FindExact(name, CallKind::PropertyGet);
    if (kind == CallKind::PropertyGet) return FindExact(name, CallKind::Method);
    return nullptr;
  }

  const Entry* FindExact(const QString& name, CallKind kind) const {
    const auto it = index_.constFind(Key(name, kind));
    return it == index_.constEnd() ? nullptr : &entries_[static_cast<std::size_t>(*it)];
  }

  std::vector<Entry> entries_;
  QHash<QString, int> index_;
};

// Base of a class whose members are declared in a MemberTable. T provides
//   static const MemberTable<T>& Members();
template <class T>
class DispatchObject : public Dispatch {
 public:
  Variant Invoke(const QString& member, CallKind kind, Args& args) override {
    return T::Members().Invoke(static_cast<T&>(*this), member, kind, args);
  }
  int DispId(const QString& member, CallKind kind) const override { return T::Members().DispId(member, kind); }
};

}  // namespace corvimo::automation
