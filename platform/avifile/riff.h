// RIFF chunks read from a file, each bounded by its parent and by the file (internal).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/avifile/file_io.h"
#include "platform/kernel/mmtypes.h"

namespace kv::avi {

inline constexpr FOURCC kRIFF = mmioFOURCC('R', 'I', 'F', 'F');
inline constexpr FOURCC kLIST = mmioFOURCC('L', 'I', 'S', 'T');
inline constexpr FOURCC kJUNK = mmioFOURCC('J', 'U', 'N', 'K');

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Every byte of a chunk id is printable ASCII.
bool IsPrintableFourcc(FOURCC fcc);
std::string FourccText(FOURCC fcc);

struct RiffChunk {
  FOURCC id = 0;
  FOURCC form = 0;    // the list or form type of RIFF and LIST chunks
  uint64_t pos = 0;   // the chunk header
  uint64_t data = 0;  // the body (after the form type for RIFF and LIST)
  uint32_t size = 0;  // the declared size
  uint64_t end = 0;   // the end of the body, before any pad byte
  uint64_t next = 0;  // where the following chunk starts
  bool IsList(FOURCC type) const { return id == kLIST && form == type; }
  uint64_t BodySize() const { return end - data; }
};

class RiffReader {
 public:
  explicit RiffReader(const FileIo& file) : file_(file) {}

  // The chunk at pos, which must end by parentEnd: AVIERR_BADFORMAT for a garbled id or a size
  // past the parent, AVIERR_FILEREAD for a chunk that the file's end cuts off.
  HRESULT ReadChunk(uint64_t pos, uint64_t parentEnd, RiffChunk& out) const;
  // The whole body of a chunk of at most maxBytes; AVIERR_BADFORMAT when larger.
  HRESULT ReadBody(const RiffChunk& chunk, size_t maxBytes, std::vector<uint8_t>& out) const;
  const FileIo& File() const { return file_; }

 private:
  const FileIo& file_;
};

}  // namespace kv::avi
