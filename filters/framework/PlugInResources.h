// The resources every filter library carries, for its res/ table: "_8BFM" 1 (the word 3 and the
// menu name) and "PIMI" 1 (32 bytes: the word 3, the category "Effect" and fixed bytes).
#pragma once

#include "platform/kernel/resbuild.h"

namespace kv::filters {

inline void AddPlugInResources(kv::res::Builder& b, const char* menuName) {
  b.Add("_8BFM", 1, kv::res::Bytes().U16(3).Str(menuName).Take());
  kv::res::Bytes pimi;
  pimi.U16(3).Str("Effect");
  for (uint8_t v : {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x09, 0x00, 0x20, 0x20, 0x20, 0x20})
    pimi.U8(v);
  while (pimi.Size() < 32) pimi.U8(0);
  b.Add("PIMI", 1, pimi.Take());
}

}  // namespace kv::filters
