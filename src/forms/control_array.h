#pragma once

#include "automation/error.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Controls of one name told apart by an index from 0, such as txtData(0) to
// txtData(30). The form owns the controls; the array names them. Handlers set
// with Wire reach every element, those there now and those loaded later:
//   txtData.Wire([this](TextBox& box, int i) { box.Change = [this, i] { OnDataChange(i); }; });
namespace corvimo::forms {

class Form;

inline constexpr long kErrNoSuchElement = 340;  // control array element doesn't exist
inline constexpr long kErrAlreadyLoaded = 360;  // object already loaded

template <class T>
class ControlArray {
 public:
  explicit ControlArray(QString name) : name_(std::move(name)) {}
  ControlArray(const ControlArray&) = delete;
  ControlArray& operator=(const ControlArray&) = delete;

  const QString& Name() const { return name_; }

  // The element of an index; raises 340 when there is none.
  T* operator[](int index) const { return At(index); }
  T* At(int index) const {
    const auto it = elements_.find(index);
    if (it == elements_.end()) {
      automation::Raise(kErrNoSuchElement, name_,
                        QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    }
    return it->second;
  }
  bool Exists(int index) const { return elements_.count(index) != 0; }
  int Count() const { return static_cast<int>(elements_.size()); }
  // Lowest and highest index; raise 340 for an empty array.
  int LBound() const { return FirstOrRaise().first; }
  int UBound() const { return elements_.empty() ? LBound() : elements_.rbegin()->first; }
  // The elements in index order.
  std::vector<T*> Elements() const {
    std::vector<T*> list;
    for (const auto& [index, control] : elements_) list.push_back(control);
    return list;
  }

  // Runs wire(element, index) for every element now in the array and for
  // every element added later.
  void Wire(std::function<void(T&, int)> wire) {
    for (const auto& [index, control] : elements_) wire(*control, index);
    wiring_.push_back(std::move(wire));
  }

 private:
  friend class Form;

  const std::pair<const int, T*>& FirstOrRaise() const {
    if (elements_.empty())
      automation::Raise(kErrNoSuchElement, name_, QStringLiteral("Control array is empty"));
    return *elements_.begin();
  }
  void Insert(int index, T* control) {
    elements_[index] = control;
    // An element unloaded with its container leaves the array; an array
    // that is gone by then has nothing to forget.
    control->leaveArray_ = [this, alive = std::weak_ptr<int>(alive_), index, control] {
      if (alive.expired()) return;
      const auto it = elements_.find(index);
      if (it != elements_.end() && it->second == control) elements_.erase(it);
    };
    for (const auto& wire : wiring_) wire(*control, index);
  }
  void Erase(int index) { elements_.erase(index); }

  QString name_;
  std::map<int, T*> elements_;
  std::vector<std::function<void(T&, int)>> wiring_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace corvimo::forms
