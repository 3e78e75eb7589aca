// The interface of the fake in-process server the loading tests build.
#pragma once

#include "platform/com/unknwn.h"

inline constexpr CLSID CLSID_FakeServer = {
    0x6b1f3a20, 0x51c4, 0x4d2e, {0x9a, 0x11, 0x20, 0x3c, 0x44, 0x5d, 0x66, 0x7e}};
inline constexpr IID IID_IFakeValue = {0x6b1f3a21, 0x51c4, 0x4d2e, {0x9a, 0x11, 0x20, 0x3c, 0x44, 0x5d, 0x66, 0x7e}};

struct IFakeValue : IUnknown {
  STDMETHOD_(LONG, Value)() PURE;

 protected:
  ~IFakeValue() = default;
};
