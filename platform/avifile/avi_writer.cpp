/*
 * Writes an AVI file front to back, then goes back to fill in the sizes and headers that were
 * unknown at the start. Begin puts down a provisional header, Append adds chunks at pos_ and
 * records them for the indexes, and Finish writes the last indexes and rewrites the header at the
 * same length. When a RIFF chunk would outgrow the limit, NewSegment closes it and opens an AVIX
 * one; from then on odml_ is set, and the header carries super indexes where it had placeholders.
 */
#include "platform/avifile/avi_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/avifile/hooks.h"
#include "platform/avifile/riff.h"

namespace kv::avi {
namespace {

constexpr size_t kSuperEntries = 256;  // 256 RIFF chunks of up to 1 GB each
// The body of a super index: 24 bytes of header and 256 entries of 16, or 4120 bytes. The JUNK
// placeholder has the same size, so switching to OpenDML does not move the movie data.
constexpr size_t kIndxBytes = 24 + 16 * kSuperEntries;
constexpr size_t kDmlhBytes = 248;

// Appends chunks to a byte buffer, with their pad bytes.
class Out {
 public:
  Bytes bytes;
  void U16(uint16_t v) {
    uint8_t b[2];
    Put16(b, v);
    bytes.insert(bytes.end(), b, b + 2);
  }
  void U32(uint32_t v) {
    uint8_t b[4];
    Put32(b, v);
    bytes.insert(bytes.end(), b, b + 4);
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void Raw(const void* p, size_t n) {
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  }
  void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
  // Starts a chunk (or a list with its type); End fills in its size.
  size_t Begin(FOURCC id, FOURCC form = 0) {
    U32(id);
    size_t at = bytes.size();
    U32(0);
    if (form) U32(form);
    return at;
  }
  void End(size_t at) {
    // The size is set before the pad byte is added, so it leaves that byte out: a body of 5 bytes
    // gets size 5 and takes up 6.
    Put32(&bytes[at], static_cast<uint32_t>(bytes.size() - at - 4));
    if (bytes.size() & 1) bytes.push_back(0);
  }
};

// The stream header stores the frame rectangle in 16 bits, so 40000 becomes 32767 instead of
// wrapping to a negative number.
int16_t clamp16(LONG v) { return static_cast<int16_t>(std::clamp<LONG>(v, -32768, 32767)); }

}  // namespace

AviWriter::AviWriter(FileIo& io) : io_(io) { io_.CombineAppends(); }

// Runs once for the provisional header and once for the final one, and both must come out equally
// long. The number of streams and the lengths of their formats and names therefore have to stay
// the same in between.
Bytes AviWriter::BuildHeader(const std::vector<WriterStream>& streams) const {
  Out o;
  size_t riff = o.Begin(kRIFF, mmioFOURCC('A', 'V', 'I', ' '));
  size_t hdrl = o.Begin(kLIST, mmioFOURCC('h', 'd', 'r', 'l'));

  // The first video stream sets the frame rate, the frame count and the frame size.
  const WriterStream* video = nullptr;
  size_t videoIndex = 0;
  for (size_t i = 0; i < streams.size() && !video; ++i)
    if (streams[i].info->fccType == streamtypeVIDEO) video = &streams[i], videoIndex = i;
  MainAviHeader avih{};
  double seconds = 0;
  for (const WriterStream& s : streams) {
    avih.dwSuggestedBufferSize = std::max(avih.dwSuggestedBufferSize, s.info->dwSuggestedBufferSize);
    const uint64_t samples = s.info->dwLength;
    // 300 frames with scale 1001 and rate 30000 last 10.01 seconds. The longest stream sets the
    // divisor for the byte rate below.
    seconds = std::max(seconds, static_cast<double>(samples) * s.info->dwScale / std::max<DWORD>(s.info->dwRate, 1));
  }
  if (video) {
    // Widened to 64 bits because scale times a million can exceed 32: 1001 / 30000 gives 33366
    // microseconds.
    avih.dwMicroSecPerFrame = static_cast<DWORD>(std::min<uint64_t>(
        uint64_t{video->info->dwScale} * 1000000 / std::max<DWORD>(video->info->dwRate, 1), 0xFFFFFFFF));
    if (video->format->size() >= sizeof(BITMAPINFOHEADER)) {
      avih.dwWidth = static_cast<DWORD>(Bih(*video->format).biWidth);
      avih.dwHeight = static_cast<DWORD>(std::abs(Bih(*video->format).biHeight));
    }
    // With several RIFF chunks this field counts only the frames of the first; the full count goes
    // into dmlh.
    avih.dwTotalFrames =
        static_cast<DWORD>(odml_ && videoIndex < per_.size() ? per_[videoIndex].samplesInFirst : video->info->dwLength);
  }
  avih.dwMaxBytesPerSec =
      seconds > 0 ? static_cast<DWORD>(std::min(static_cast<double>(totalBytes_) / seconds, 4294967295.0)) : 0;
  // Streams stored one after another cause no more switches than there are streams, so a higher
  // count means their chunks alternate.
  avih.dwFlags = AVIF_HASINDEX | AVIF_TRUSTCKTYPE | (switches_ > streams.size() ? AVIF_ISINTERLEAVED : 0);
  avih.dwStreams = static_cast<DWORD>(streams.size());
  size_t at = o.Begin(mmioFOURCC('a', 'v', 'i', 'h'));
  o.Raw(&avih, sizeof avih);
  o.End(at);

  for (size_t i = 0; i < streams.size(); ++i) {
    const AVISTREAMINFO& si = *streams[i].info;
    const Bytes& format = *streams[i].format;
    size_t strl = o.Begin(kLIST, mmioFOURCC('s', 't', 'r', 'l'));
    at = o.Begin(mmioFOURCC('s', 't', 'r', 'h'));
    DWORD handler = si.fccHandler;
    // Compression values above BI_BITFIELDS are taken as a codec FOURCC, which stands in for a
    // handler of zero.
    if (si.fccType == streamtypeVIDEO && format.size() >= sizeof(BITMAPINFOHEADER) &&
        Bih(format).biCompression > BI_BITFIELDS)
      handler = handler ? handler : Bih(format).biCompression;
    o.U32(si.fccType);
    o.U32(handler);
    o.U32(si.dwFlags & AVISTREAMINFO_DISABLED);
    o.U16(si.wPriority);
    o.U16(si.wLanguage);
    o.U32(si.dwInitialFrames);
    o.U32(si.dwScale);
    o.U32(si.dwRate);
    o.U32(si.dwStart);
    o.U32(si.dwLength);
    o.U32(si.dwSuggestedBufferSize);
    o.U32(si.dwQuality);
    o.U32(si.dwSampleSize);
    for (LONG v : {si.rcFrame.left, si.rcFrame.top, si.rcFrame.right, si.rcFrame.bottom})
      o.U16(static_cast<uint16_t>(clamp16(v)));
    o.End(at);
    at = o.Begin(mmioFOURCC('s', 't', 'r', 'f'));
    o.Raw(format.data(), format.size());
    o.End(at);
    // The name may fill its field without a terminator, so the length is bounded and a zero is
    // written separately.
    size_t nameLen = strnlen(si.szName, sizeof si.szName);
    if (nameLen) {
      at = o.Begin(mmioFOURCC('s', 't', 'r', 'n'));
      o.Raw(si.szName, nameLen);
      o.Zeros(1);
      o.End(at);
    }
    // The super index, or a placeholder of its size while the file has one RIFF chunk.
    const PerStream* p = i < per_.size() ? &per_[i] : nullptr;
    if (odml_ && p) {
      at = o.Begin(mmioFOURCC('i', 'n', 'd', 'x'));
      o.U16(4);
      o.bytes.push_back(0);  // sub type
      o.bytes.push_back(0);  // an index of indexes
      o.U32(static_cast<uint32_t>(p->supers.size()));
      o.U32(p->ckid);
      o.Zeros(12);
      for (const auto& s : p->supers) {
        o.U64(s.offset);
        o.U32(s.size);
        o.U32(s.duration);
      }
      // Unused slots are zeroed, which the parser recognizes and skips.
      o.Zeros(16 * (kSuperEntries - p->supers.size()));
    } else {
      at = o.Begin(kJUNK);
      o.Zeros(kIndxBytes);
    }
    o.End(at);
    o.End(strl);
  }
  if (odml_) {
    size_t odml = o.Begin(kLIST, mmioFOURCC('o', 'd', 'm', 'l'));
    at = o.Begin(mmioFOURCC('d', 'm', 'l', 'h'));
    o.U32(video ? video->info->dwLength : 0);
    o.Zeros(kDmlhBytes - 4);
    o.End(at);
    o.End(odml);
  } else {
    at = o.Begin(kJUNK);
    // Matches the odml list byte for byte in length: 4 for the list type, 8 for the dmlh header
    // and 248 for its body.
    o.Zeros(4 + 8 + kDmlhBytes);
    o.End(at);
  }
  o.End(hdrl);
  (void)riff;  // its size is patched when the file is finished
  return o.bytes;
}

// Does nothing once started. per_ is sized first because BuildHeader reads it, and headerBytes_ is
// kept for the length check in Finish. The movi size of 4 covers only the list type until
// CloseSegment patches it.
HRESULT AviWriter::Begin(const std::vector<WriterStream>& streams) {
  if (started_) return S_OK;
  per_.assign(streams.size(), PerStream{});
  Bytes header = BuildHeader(streams);
  headerBytes_ = header.size();
  uint8_t movi[12];
  Put32(movi, kLIST);
  Put32(movi + 4, 4);
  Put32(movi + 8, mmioFOURCC('m', 'o', 'v', 'i'));
  iovec pieces[2] = {{header.data(), header.size()}, {movi, sizeof movi}};
  if (!io_.WriteAt(0, pieces, 2)) return AVIERR_FILEWRITE;
  riffPos_ = 0;
  moviPos_ = headerBytes_;
  pos_ = moviPos_ + 12;
  started_ = true;
  return S_OK;
}

bool AviWriter::Patch32(uint64_t at, uint64_t value) {
  uint8_t b[4];
  Put32(b, static_cast<uint32_t>(value));
  return io_.WriteAt(at, b, 4);
}

HRESULT AviWriter::Append(size_t n, FOURCC ckid, const void* data, uint32_t size, int64_t samples, bool key,
                          uint64_t* dataOffset) {
  if (!started_ || n >= per_.size()) return AVIERR_INTERNAL;
  const uint64_t need = 8 + uint64_t{size} + (size & 1);
  // What this RIFF chunk would hold with the new chunk and its indexes.
  uint64_t indexes = 0;
  // Each stream's standard index takes 32 bytes plus 8 per entry, and idx1 takes 8 plus 16 per
  // entry. Counting the new chunk for every stream errs on the large side.
  for (const PerStream& p : per_) indexes += 32 + 8 * (p.segment.size() + 1);
  if (!odml_) indexes += 8 + 16 * (idx1_.size() + 1);
  // The second condition keeps an empty segment from being closed, so a chunk that exceeds the
  // limit alone is still written.
  if (pos_ + need + indexes - riffPos_ > hooks::Avi().riffLimit && pos_ > moviPos_ + 12) {
    HRESULT hr = NewSegment();
    if (FAILED(hr)) return hr;
  }
  uint8_t header[8], pad = 0;
  Put32(header, ckid);
  Put32(header + 4, size);
  iovec pieces[3] = {{header, 8}, {const_cast<void*>(data), size}, {&pad, size_t{size & 1u}}};
  if (!io_.WriteAt(pos_, pieces, 3)) return AVIERR_FILEWRITE;
  PerStream& p = per_[n];
  if (!p.ckid) p.ckid = ckid;
  // The records and pos_ change only after the write has succeeded, so a failed one leaves no
  // index entry behind.
  p.segment.push_back({pos_ + 8, size, key});
  p.segmentSamples += samples;
  totalBytes_ += size;
  // idx1 covers the first RIFF chunk only. Its offsets count from the movi type, so the first
  // chunk gets 4.
  if (!odml_)
    idx1_.push_back(
        {ckid, key ? static_cast<uint32_t>(AVIIF_KEYFRAME) : 0u, static_cast<uint32_t>(pos_ - (moviPos_ + 8)), size});
  if (dataOffset) *dataOffset = pos_ + 8;
  pos_ += need;
  if (n != lastStream_) ++switches_;
  lastStream_ = n;
  return S_OK;
}

// Three cases arise: a file with a single RIFF chunk gets idx1 alone, the first of several gets
// standard indexes and idx1, and later ones get standard indexes alone.
HRESULT AviWriter::CloseSegment(bool writeIdx1) {
  // One standard index per stream, at the end of this RIFF chunk's movie data.
  if (odml_ || !writeIdx1) {
    for (size_t n = 0; n < per_.size(); ++n) {
      PerStream& p = per_[n];
      if (p.segment.empty()) continue;
      if (p.supers.size() >= kSuperEntries) return AVIERR_FILEWRITE;
      Out o;
      size_t at = o.Begin(mmioFOURCC('i', 'x', '0' + n / 10, '0' + n % 10));
      o.U16(2);
      o.bytes.push_back(0);
      o.bytes.push_back(1);  // an index of chunks
      o.U32(static_cast<uint32_t>(p.segment.size()));
      o.U32(p.ckid);
      o.U64(riffPos_);
      o.U32(0);
      for (const Entry& e : p.segment) {
        // Offsets are relative to the start of this RIFF chunk, which keeps them within 32 bits
        // however long the file grows.
        o.U32(static_cast<uint32_t>(e.offset - riffPos_));
        o.U32(e.size | (e.key ? 0u : 0x80000000u));
      }
      o.End(at);
      if (!io_.WriteAt(pos_, o.bytes.data(), o.bytes.size())) return AVIERR_FILEWRITE;
      p.supers.push_back({pos_, static_cast<uint32_t>(o.bytes.size()), static_cast<uint32_t>(p.segmentSamples)});
      pos_ += o.bytes.size();
    }
  }
  // Patched between the two kinds of index because the standard ones lie inside the movi list and
  // idx1 lies after it.
  if (!Patch32(moviPos_ + 4, pos_ - (moviPos_ + 8))) return AVIERR_FILEWRITE;
  if (writeIdx1) {
    Out o;
    size_t at = o.Begin(mmioFOURCC('i', 'd', 'x', '1'));
    for (const Idx1Entry& e : idx1_) {
      o.U32(e.ckid);
      o.U32(e.flags);
      o.U32(e.offset);
      o.U32(e.size);
    }
    o.End(at);
    if (!io_.WriteAt(pos_, o.bytes.data(), o.bytes.size())) return AVIERR_FILEWRITE;
    pos_ += o.bytes.size();
  }
  if (!Patch32(riffPos_ + 4, pos_ - (riffPos_ + 8))) return AVIERR_FILEWRITE;
  return S_OK;
}

HRESULT AviWriter::NewSegment() {
  const bool first = !odml_;
  // Must be set before CloseSegment, which otherwise would write no standard indexes for the first
  // RIFF chunk.
  odml_ = true;  // from now on every RIFF chunk carries standard indexes
  HRESULT hr = CloseSegment(first);
  if (FAILED(hr)) return hr;
  for (PerStream& p : per_) {
    if (first) p.samplesInFirst = p.segmentSamples;
    p.segment.clear();
    p.segmentSamples = 0;
  }
  uint8_t h[24];
  Put32(h, kRIFF);
  // 16 bytes follow the size so far: the AVIX type, the LIST header of 8 and the movi type.
  // CloseSegment later patches in the real sizes.
  Put32(h + 4, 16);
  Put32(h + 8, mmioFOURCC('A', 'V', 'I', 'X'));
  Put32(h + 12, kLIST);
  Put32(h + 16, 4);
  Put32(h + 20, mmioFOURCC('m', 'o', 'v', 'i'));
  if (!io_.WriteAt(pos_, h, sizeof h)) return AVIERR_FILEWRITE;
  riffPos_ = pos_;
  moviPos_ = pos_ + 12;
  pos_ += sizeof h;
  return S_OK;
}

HRESULT AviWriter::Finish(const std::vector<WriterStream>& streams) {
  // Covers a file to which nothing was appended, which still gets its header and an empty movi
  // list.
  HRESULT hr = Begin(streams);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CloseSegment(!odml_))) return hr;
  if (!odml_)
    for (PerStream& p : per_) p.samplesInFirst = p.segmentSamples;
  // Built after CloseSegment, which adds the last super index entries.
  Bytes header = BuildHeader(streams);
  if (header.size() != headerBytes_) return AVIERR_INTERNAL;
  // The first RIFF chunk's size stays as CloseSegment or NewSegment left it.
  if (!io_.WriteAt(8, header.data() + 8, header.size() - 8)) return AVIERR_FILEWRITE;
  return io_.Flush() ? S_OK : AVIERR_FILEWRITE;
}

}  // namespace kv::avi
