// The private interface through which a save finishes a written file and learns whether the
// last writes reached the disk (internal).
#pragma once

#include "platform/avifile/avifile.h"

namespace kv::avi {

inline constexpr IID IID_IKvFinishFile = {0x8c4e1f30, 0x2b7d, 0x4a9e, {0xb1, 0x52, 0x6d, 0x03, 0x9e, 0x44, 0x17, 0xa8}};

struct IKvFinishFile : IUnknown {
  // Writes what the file still lacks (headers, indexes); later writes fail.
  STDMETHOD(Finish)() PURE;

 protected:
  ~IKvFinishFile() = default;
};

}  // namespace kv::avi
