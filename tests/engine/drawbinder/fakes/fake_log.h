// What the fake drawing libraries record, shared by the fakes and the binder tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/windef.h"

namespace fakepen {

using Log = std::vector<std::string>;

// Every fake exports FakeControl: the log its calls go to (prefixed with the library's name), the
// handle BEGINDRAW and GETPALETTE give, and the result the other entries answer.
typedef void (*LPFNFAKECONTROL)(Log* log, uintptr_t handle, DWORD result);
#define FAKE_CONTROL "FakeControl"

inline std::string Value(const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }
inline std::string Rect(const RECT* r) {
  if (!r) return "null";
  return "(" + std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
         std::to_string(r->bottom) + ")";
}

}  // namespace fakepen
