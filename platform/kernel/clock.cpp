/*
 * Answers the three millisecond calls from one reading, which comes from CLOCK_MONOTONIC or, once
 * a virtual time has been set, from a value held in a process-wide state. That value and the
 * listener list share one mutex, taken for each access. Setting a virtual time stores it first and
 * then passes it to the listeners, so a listener that reads the clock finds the new time already
 * in place.
 */
#include "platform/kernel/clock.h"

#include <time.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/hooks.h"

namespace {

struct ClockState {
  std::mutex mutex;
  bool isVirtual = false;
  DWORD virtualNow = 0;
  int nextListener = 1;
  std::map<int, std::function<void(DWORD)>> listeners;  // ordered by id, the order of adding
};

ClockState& clockState() {
  static ClockState* s = new ClockState;  // lives until exit; modules may read the clock late
  return *s;
}

DWORD realMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);  // wraps at 32 bits
}

DWORD now() {
  ClockState& s = clockState();
  std::lock_guard lock(s.mutex);
  return s.isVirtual ? s.virtualNow : realMilliseconds();
}

}  // namespace

DWORD GetCurrentTime(void) { return now(); }
DWORD GetTickCount(void) { return now(); }
DWORD timeGetTime(void) { return now(); }

namespace kv {

int AddClockListener(std::function<void(DWORD now)> listener) {
  ClockState& s = clockState();
  std::lock_guard lock(s.mutex);
  int id = s.nextListener++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveClockListener(int id) {
  ClockState& s = clockState();
  std::lock_guard lock(s.mutex);
  s.listeners.erase(id);
}

bool ClockIsVirtual() {
  ClockState& s = clockState();
  std::lock_guard lock(s.mutex);
  return s.isVirtual;
}

namespace hooks {

void SetVirtualClock(std::optional<DWORD> t) {
  ClockState& s = clockState();
  std::vector<std::function<void(DWORD)>> toCall;
  {
    std::lock_guard lock(s.mutex);
    s.isVirtual = t.has_value();
    // Going back to the real clock calls no listener; they stay registered for the next virtual
    // time.
    if (!t) return;
    s.virtualNow = *t;
    // Copies are taken, so a listener removed by an earlier one in this round is still called once
    // more.
    for (auto& [id, f] : s.listeners) toCall.push_back(f);
  }
  // Listeners run unlocked: they may read the clock, add or remove listeners.
  for (auto& f : toCall) f(*t);
}

std::optional<DWORD> VirtualClock() {
  ClockState& s = clockState();
  std::lock_guard lock(s.mutex);
  if (!s.isVirtual) return std::nullopt;
  return s.virtualNow;
}

}  // namespace hooks
}  // namespace kv
