/*
 * Turns bytes at a file position into a checked chunk description and loads chunk bodies. A caller
 * walks a file by reading a chunk, then continuing at its next position, or at its data position
 * to go inside a list, with the chunk's end as the new parent limit.
 */
#include "platform/avifile/riff.h"

#include "platform/avifile/avifile.h"

namespace kv::avi {

bool IsPrintableFourcc(FOURCC fcc) {
  for (int i = 0; i < 4; ++i) {
    auto c = static_cast<uint8_t>(fcc >> (8 * i));
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string FourccText(FOURCC fcc) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(fcc >> (8 * i));
  return s;
}

HRESULT RiffReader::ReadChunk(uint64_t pos, uint64_t parentEnd, RiffChunk& out) const {
  // Past its parent is a malformed file; within the parent but past the file's end a cut-off one.
  if (pos + 8 > parentEnd) return AVIERR_BADFORMAT;
  if (pos + 8 > file_.Size()) return AVIERR_FILEREAD;
  uint8_t h[12];
  // Only 8 bytes are read at first, since an empty chunk may be the last thing in the file.
  if (!file_.ReadAt(pos, h, 8)) return AVIERR_FILEREAD;
  out.id = Le32(h);
  out.size = Le32(h + 4);
  out.pos = pos;
  out.form = 0;
  if (!IsPrintableFourcc(out.id)) return AVIERR_BADFORMAT;
  out.data = pos + 8;
  out.end = out.data + out.size;
  if (out.end > parentEnd) return AVIERR_BADFORMAT;
  if (out.end > file_.Size()) return AVIERR_FILEREAD;
  // Odd sizes are padded: a chunk at 100 with size 5 has its data at 108, its end at 113 and its
  // successor at 114.
  out.next = out.end + (out.size & 1);
  if (out.id == kRIFF || out.id == kLIST) {
    if (out.size < 4) return AVIERR_BADFORMAT;
    if (!file_.ReadAt(out.data, h + 8, 4)) return AVIERR_FILEREAD;
    out.form = Le32(h + 8);
    if (!IsPrintableFourcc(out.form)) return AVIERR_BADFORMAT;
    out.data += 4;
  }
  return S_OK;
}

HRESULT RiffReader::ReadBody(const RiffChunk& chunk, size_t maxBytes, std::vector<uint8_t>& out) const {
  uint64_t n = chunk.BodySize();
  // Checked before the resize, so a huge declared size does not become a huge allocation.
  if (n > maxBytes) return AVIERR_BADFORMAT;
  out.resize(static_cast<size_t>(n));
  if (n && !file_.ReadAt(chunk.data, out.data(), out.size())) return AVIERR_FILEREAD;
  return S_OK;
}

}  // namespace kv::avi
