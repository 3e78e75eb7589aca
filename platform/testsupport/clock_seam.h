// The virtual clock behind GetCurrentTime, GetTickCount and timeGetTime.
#pragma once

#include "platform/kernel/windef.h"

namespace kv::test {

// While it lives the clock functions return its time; clock listeners (timers) hear every change.
class VirtualClock {
 public:
  explicit VirtualClock(DWORD start = 1000);
  ~VirtualClock();
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  DWORD Now() const;
  void Set(DWORD now);
  void Advance(DWORD ms);
};

}  // namespace kv::test
