// A typed table of handles: small integers below 0x10000, reused as late as possible so that
// a stale handle keeps failing for a long time after its object is gone.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

template <class Object>
class HandleTable {
 public:
  // Handles run from `first` to 0xFFFF. Module handles start above 32 so that LoadLibrary's
  // error values below 32 never name a module.
  explicit HandleTable(uint32_t first = 1) : first_(first), next_(first) {}

  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Stores the object and returns its handle, or 0 when every handle is in use.
  uint32_t Insert(std::unique_ptr<Object> object) {
    std::lock_guard lock(mutex_);
    uint32_t h = 0;
    if (next_ <= kLast) {
      h = next_++;
    } else if (!free_.empty()) {
      h = free_.front();
      free_.pop_front();
    } else {
      return 0;
    }
    if (slots_.size() <= h) slots_.resize(h + 1);
    slots_[h] = std::move(object);
    ++count_;
    return h;
  }

  // The object of a live handle, or nullptr for 0, a stale or an unknown handle.
  Object* Get(uint32_t h) const {
    std::lock_guard lock(mutex_);
    return h < slots_.size() ? slots_[h].get() : nullptr;
  }

  // Takes the object out of the table; its handle joins the end of the reuse queue.
  std::unique_ptr<Object> Remove(uint32_t h) {
    std::lock_guard lock(mutex_);
    if (h >= slots_.size() || !slots_[h]) return nullptr;
    std::unique_ptr<Object> object = std::move(slots_[h]);
    free_.push_back(h);
    --count_;
    return object;
  }

  // Calls f(handle, object&) for every live handle in handle order. f must not change the table.
  template <class F>
  void ForEach(F&& f) const {
    std::vector<std::pair<uint32_t, Object*>> live;
    {
      std::lock_guard lock(mutex_);
      for (uint32_t h = first_; h < slots_.size(); ++h)
        if (slots_[h]) live.emplace_back(h, slots_[h].get());
    }
    for (auto& [h, o] : live) f(h, *o);
  }

  // Whether pred(object) holds for any live object. pred runs under the table's lock: it must not
  // use the table.
  template <class P>
  bool AnyOf(P&& pred) const {
    std::lock_guard lock(mutex_);
    for (uint32_t h = first_; h < slots_.size(); ++h)
      if (slots_[h] && pred(static_cast<const Object&>(*slots_[h]))) return true;
    return false;
  }

  size_t Count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }

  static constexpr uint32_t kLast = 0xFFFF;

 private:
  mutable std::mutex mutex_;
  uint32_t first_;
  uint32_t next_;
  size_t count_ = 0;
  std::vector<std::unique_ptr<Object>> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace kv
