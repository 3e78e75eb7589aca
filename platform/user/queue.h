// The message queue of the one thread: posted messages, raw input and the input messages made
// from it, the quit flag, timers and the last message retrieved.
#pragma once

#include <deque>
#include <vector>

#include "platform/user/hooks.h"
#include "platform/user/user.h"

namespace kv::user {

struct RawInput {
  InputEvent ev;
  DWORD time = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT interval = 0;
  DWORD due = 0;
  TIMERPROC proc = nullptr;
};

struct Queue {
  std::deque<MSG> posted;
  std::deque<RawInput> raw;
  std::deque<MSG> input;  // made from raw input, waiting to be read
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  UINT nextThreadTimerId = 1;
  MSG last{};  // GetMessageTime, GetMessagePos
};
Queue& Q();

// Smallest timer interval: the platform's clock tick.
constexpr UINT kTimerTick = 55;
constexpr size_t kMaxPosted = 65536;

// Turns the oldest raw input event into an input message (or drops it); false when none is left.
bool ConvertNextInput();
// Wrap-safe: a is at or after b on the 32-bit clock.
inline bool TimeReached(DWORD now, DWORD due) { return (int32_t)(now - due) >= 0; }

}  // namespace kv::user
