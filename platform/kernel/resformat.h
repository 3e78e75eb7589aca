// The serialised resource block (see resbuild.h for the layout). Internal to the kernel.
#pragma once

#include <cstdint>
#include <cstring>

namespace kv::resformat {

inline constexpr char kMagic[4] = {'K', 'V', 'R', 'S'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kEntrySize = 16;
inline constexpr uint32_t kStringRef = 0x10000;  // type or name values from here on are pool offsets
inline constexpr uint32_t kStringsPerBlock = 16;

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t U64(const uint8_t* p) {
  return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

}  // namespace kv::resformat
