// Builds RIFF files byte by byte, for fixtures that the peers would never write.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace kv::avitest {

using Bytes = std::vector<uint8_t>;

// Builds RIFF files from the bottom up: small functions return byte vectors for integers, ids,
// headers and index entries, Cat joins them, and Chunk and List wrap them with an id and a size.
// Nothing checks that the pieces agree, so a caller can state sizes and counts that the body
// contradicts.
inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) Append(out, p);
  return out;
}
inline Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
inline Bytes U64(uint64_t v) { return Cat({U32(static_cast<uint32_t>(v)), U32(static_cast<uint32_t>(v >> 32))}); }
// Copies exactly four characters, so shorter ids must be filled up with blanks, as in 'AVI '.
inline Bytes Id(const char* four) { return Bytes(four, four + 4); }
inline Bytes Zeros(size_t n) { return Bytes(n, 0); }

// A chunk: id, size (the body's unless given), body, pad byte.
inline Bytes Chunk(const char* id, const Bytes& body, int64_t size = -1) {
  // A given size changes the size field only; the pad byte still follows the real body. Three
  // bytes give size 3 and 12 bytes in all.
  Bytes out = Cat({Id(id), U32(size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size)), body});
  if (body.size() & 1) out.push_back(0);
  return out;
}
// A RIFF or LIST chunk of a form type and its children.
inline Bytes List(const char* kind, const char* form, std::initializer_list<Bytes> kids, int64_t size = -1) {
  Bytes body = Id(form);
  for (const Bytes& k : kids) Append(body, k);
  return Chunk(kind, body, size < 0 ? -1 : size);
}

// Bih emits 40 bytes whatever size says.
struct BihFields {
  int32_t width = 4, height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0, clrUsed = 0, size = 40;
};
inline Bytes Bih(const BihFields& f) {
  return Cat({U32(f.size), U32(static_cast<uint32_t>(f.width)), U32(static_cast<uint32_t>(f.height)), U16(1),
              U16(f.bits), U32(f.compression), U32(0), U32(0), U32(0), U32(f.clrUsed), U32(0)});
}

struct StrhFields {
  const char* type = "vids";
  uint32_t scale = 1, rate = 15, length = 0, sampleSize = 0;
};
inline Bytes Strh(const StrhFields& f) {
  return Chunk("strh", Cat({Id(f.type), Zeros(4), U32(0), U16(0), U16(0), U32(0), U32(f.scale), U32(f.rate), U32(0),
                            U32(f.length), U32(0), U32(0xFFFFFFFF), U32(f.sampleSize), Zeros(8)}));
}

inline Bytes Avih(uint32_t streams, uint32_t width = 4, uint32_t height = 2) {
  // 66666 microseconds a frame is 15 frames a second, the default rate in StrhFields.
  return Chunk("avih", Cat({U32(66666), U32(0), U32(0), U32(0x10), U32(0), U32(0), U32(streams), U32(0), U32(width),
                            U32(height), Zeros(16)}));
}

inline Bytes Pcm(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1, int blockAlign = -1) {
  // Unless given, a block is one sample of each channel: 2 x 16 / 8 = 4 bytes, so 8000 Hz makes
  // 32000 bytes a second.
  uint16_t align = blockAlign < 0 ? static_cast<uint16_t>(channels * bits / 8) : static_cast<uint16_t>(blockAlign);
  return Cat({U16(tag), U16(channels), U32(rate), U32(rate * align), U16(align), U16(bits)});
}

inline Bytes Idx1Entry(const char* ckid, uint32_t flags, uint32_t offset, uint32_t size) {
  return Cat({Id(ckid), U32(flags), U32(offset), U32(size)});
}

}  // namespace kv::avitest
