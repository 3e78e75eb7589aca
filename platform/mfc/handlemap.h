// The handle maps of the class library (internal): which object stands for a handle.
//
// The permanent map holds the objects that own or were attached to a handle (Attach, Create,
// SubclassWindow). The temporary map holds wrappers that FromHandle made for handles without a
// permanent object, one per handle and class, so that a wrapper always has the class its user
// asks for. Temporary objects live until the idle time of the message loop (DeleteTemp), since
// callers may keep the pointer while they handle a message; one whose handle goes away is
// detached from it first (Forget).
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/mfc/object.h"

namespace kv::mfc {

template <class H, class T>
class HandleMap {
 public:
  T* LookupPermanent(H h) const {
    auto it = permanent_.find(h);
    return it == permanent_.end() ? nullptr : it->second;
  }
  void SetPermanent(H h, T* object) { permanent_[h] = object; }
  void RemovePermanent(H h, const T* object) {
    auto it = permanent_.find(h);
    if (it != permanent_.end() && it->second == object) permanent_.erase(it);
  }

  // The temporary object of class `cls` for h, made by `make` (which attaches nothing: the map
  // sets the handle through `setHandle`) when there is none yet.
  template <class Make, class SetHandle>
  T* Temporary(H h, const CRuntimeClass* cls, Make make, SetHandle setHandle) {
    auto key = std::make_pair(h, cls);
    auto it = temporary_.find(key);
    if (it != temporary_.end()) {
      setHandle(it->second.get(), h);  // it may have been detached meanwhile
      return it->second.get();
    }
    std::unique_ptr<T> object = make();
    setHandle(object.get(), h);
    T* raw = object.get();
    temporary_.emplace(key, std::move(object));
    return raw;
  }

  // The temporary objects of h lose their handle (it is gone) but stay alive until DeleteTemp.
  template <class SetHandle>
  void Forget(H h, SetHandle setHandle) {
    for (auto it = temporary_.lower_bound(std::make_pair(h, static_cast<const CRuntimeClass*>(nullptr)));
         it != temporary_.end() && it->first.first == h;) {
      setHandle(it->second.get(), H{});
      dead_.push_back(std::move(it->second));
      it = temporary_.erase(it);
    }
  }

  // Frees every temporary object, detaching it from its handle first.
  template <class SetHandle>
  void DeleteTemp(SetHandle setHandle) {
    std::map<std::pair<H, const CRuntimeClass*>, std::unique_ptr<T>> temporary;
    temporary.swap(temporary_);
    std::vector<std::unique_ptr<T>> dead;
    dead.swap(dead_);
    for (auto& [key, object] : temporary) setHandle(object.get(), H{});
  }

 private:
  std::unordered_map<H, T*> permanent_;
  std::map<std::pair<H, const CRuntimeClass*>, std::unique_ptr<T>> temporary_;
  std::vector<std::unique_ptr<T>> dead_;
};

}  // namespace kv::mfc
