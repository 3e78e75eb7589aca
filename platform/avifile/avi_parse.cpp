/*
 * Reads a RIFF AVI file into stream descriptions and sample indexes, returning an error code for
 * malformed input. ParseAvi clears the result and runs a Parser, which first walks the chunks to
 * gather headers, movi ranges and the place of idx1. Only then does it build the indexes, since
 * index entries are checked against the full set of ranges. A stream with a usable indx chunk
 * takes its index from there; the others share idx1 or, failing that, a scan of the movie data.
 * Streams move to the result last, with their lengths taken from the indexes.
 */
#include "platform/avifile/avi_parse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/avifile/riff.h"

namespace kv::avi {
namespace {

constexpr FOURCC kAVI = mmioFOURCC('A', 'V', 'I', ' ');
constexpr FOURCC kAVIX = mmioFOURCC('A', 'V', 'I', 'X');
constexpr FOURCC kHdrl = mmioFOURCC('h', 'd', 'r', 'l');
constexpr FOURCC kAvih = mmioFOURCC('a', 'v', 'i', 'h');
constexpr FOURCC kStrl = mmioFOURCC('s', 't', 'r', 'l');
constexpr FOURCC kStrh = mmioFOURCC('s', 't', 'r', 'h');
constexpr FOURCC kStrf = mmioFOURCC('s', 't', 'r', 'f');
constexpr FOURCC kStrn = mmioFOURCC('s', 't', 'r', 'n');
constexpr FOURCC kIndx = mmioFOURCC('i', 'n', 'd', 'x');
constexpr FOURCC kMovi = mmioFOURCC('m', 'o', 'v', 'i');
constexpr FOURCC kRec = mmioFOURCC('r', 'e', 'c', ' ');
constexpr FOURCC kIdx1 = mmioFOURCC('i', 'd', 'x', '1');

constexpr size_t kMaxHeaderChunk = 1 << 20;
constexpr size_t kMaxStandardIndex = 1 << 26;
constexpr uint8_t kIndexOfIndexes = 0x00;
constexpr uint8_t kIndexOfChunks = 0x01;

struct Range {
  uint64_t begin, end;  // the body of a movi list
};

// Holds a stream while it is being parsed. The indx chunk is only remembered here, because its
// entries cannot be checked until the movi ranges are known.
struct StreamState {
  ParsedStream parsed;
  bool hasFormat = false;
  RiffChunk indx{};
  bool hasIndx = false;
};

class Parser {
 public:
  Parser(const FileIo& file, ParsedAvi& out) : file_(file), riff_(file), out_(out) {}

  HRESULT Run() {
    if (file_.Size() < 12) return AVIERR_BADFORMAT;
    RiffChunk top;
    HRESULT hr = riff_.ReadChunk(0, UINT64_MAX, top);
    if (FAILED(hr)) return hr;
    if (top.id != kRIFF || top.form != kAVI) return AVIERR_BADFORMAT;
    if (FAILED(hr = Walk(top, true))) return hr;
    if (!haveHeader_) return AVIERR_BADFORMAT;
    // OpenDML files continue in further RIFF 'AVIX' chunks.
    for (uint64_t pos = top.next; pos + 12 <= file_.Size();) {
      uint8_t id[4];
      // Anything other than a RIFF id ends the loop without an error, so trailing bytes after the
      // last RIFF chunk do not spoil the file.
      if (!file_.ReadAt(pos, id, 4) || Le32(id) != kRIFF) break;
      RiffChunk more;
      if (FAILED(hr = riff_.ReadChunk(pos, UINT64_MAX, more))) return hr;
      if (more.form == kAVIX && FAILED(hr = Walk(more, false))) return hr;
      pos = more.next;
    }
    if (movi_.empty()) return AVIERR_BADFORMAT;
    if (FAILED(hr = BuildIndexes())) return hr;
    for (StreamState& s : streams_) {
      // The header's dwLength is overwritten: the index decides how many samples there are.
      // StreamList capped dwStart by itself; this tests the sum of start and length.
      if (s.parsed.info.dwStart + s.parsed.index.Length() > kMaxSamples) return AVIERR_BADFORMAT;
      s.parsed.info.dwLength = static_cast<DWORD>(s.parsed.index.Length());
      s.parsed.info.dwSuggestedBufferSize =
          std::max(s.parsed.info.dwSuggestedBufferSize, s.parsed.index.MaxChunkSize());
      out_.streams.push_back(std::move(s.parsed));
    }
    return S_OK;
  }

 private:
  // The chunks of a RIFF 'AVI ' or 'AVIX' body.
  HRESULT Walk(const RiffChunk& riff, bool first) {
    // Fewer than 8 bytes cannot hold a chunk header, so a short remainder is ignored.
    for (uint64_t pos = riff.data; pos + 8 <= riff.end;) {
      RiffChunk c;
      HRESULT hr = riff_.ReadChunk(pos, riff.end, c);
      if (FAILED(hr)) return hr;
      // Each movi list becomes a range for the later checks, but only the first one in the first
      // RIFF chunk serves as the base of idx1 offsets.
      if (c.IsList(kMovi)) {
        movi_.push_back({c.data, c.end});
        if (first && !haveFirstMovi_) {
          firstMovi_ = c;
          haveFirstMovi_ = true;
        }
      } else if (first && c.IsList(kHdrl)) {
        // A second hdrl is an error, while a second idx1 is simply passed over.
        if (haveHeader_) return AVIERR_BADFORMAT;
        if (FAILED(hr = Header(c))) return hr;
        haveHeader_ = true;
      } else if (first && c.id == kIdx1 && !haveIdx1_) {
        idx1_ = c;
        haveIdx1_ = true;
      }
      pos = c.next;
    }
    return S_OK;
  }

  // The avih chunk must come first in the list. The strl lists are then numbered by their order,
  // which is the number that chunk ids refer to.
  HRESULT Header(const RiffChunk& hdrl) {
    RiffChunk c;
    HRESULT hr = riff_.ReadChunk(hdrl.data, hdrl.end, c);
    if (FAILED(hr)) return hr;
    if (c.id != kAvih || c.size < sizeof(MainAviHeader)) return AVIERR_BADFORMAT;
    if (!file_.ReadAt(c.data, &out_.avih, sizeof(MainAviHeader))) return AVIERR_FILEREAD;
    for (uint64_t pos = c.next; pos + 8 <= hdrl.end;) {
      if (FAILED(hr = riff_.ReadChunk(pos, hdrl.end, c))) return hr;
      if (c.IsList(kStrl)) {
        if (streams_.size() >= kMaxStreams) return AVIERR_BADFORMAT;
        streams_.emplace_back();
        // The reference to the new element stays valid during the call because StreamList adds no
        // streams.
        if (FAILED(hr = StreamList(c, streams_.back()))) return hr;
      }
      pos = c.next;
    }
    return streams_.empty() ? AVIERR_BADFORMAT : S_OK;
  }

  HRESULT StreamList(const RiffChunk& strl, StreamState& s) {
    RiffChunk c;
    HRESULT hr = riff_.ReadChunk(strl.data, strl.end, c);
    if (FAILED(hr)) return hr;
    // The first 48 bytes reach through dwSampleSize; the frame rectangle needs 56 and is read only
    // if present.
    if (c.id != kStrh || c.size < 48) return AVIERR_BADFORMAT;
    uint8_t h[64] = {};
    if (!file_.ReadAt(c.data, h, std::min<size_t>(c.size, sizeof h))) return AVIERR_FILEREAD;
    AVISTREAMINFO& info = s.parsed.info;
    info.fccType = Le32(h);
    info.fccHandler = Le32(h + 4);
    info.dwFlags = Le32(h + 8);
    info.wPriority = Le16(h + 12);
    info.wLanguage = Le16(h + 14);
    info.dwInitialFrames = Le32(h + 16);
    info.dwScale = Le32(h + 20);
    info.dwRate = Le32(h + 24);
    info.dwStart = Le32(h + 28);
    info.dwLength = Le32(h + 32);
    info.dwSuggestedBufferSize = Le32(h + 36);
    info.dwQuality = Le32(h + 40);
    info.dwSampleSize = Le32(h + 44);
    if (c.size >= 56) {
      info.rcFrame = {static_cast<int16_t>(Le16(h + 48)), static_cast<int16_t>(Le16(h + 50)),
                      static_cast<int16_t>(Le16(h + 52)), static_cast<int16_t>(Le16(h + 54))};
    }
    if (!IsPrintableFourcc(info.fccType)) return AVIERR_BADFORMAT;
    // The zero test on dwScale must precede the division. The quotient is a whole number, so 30000
    // / 1001 counts as 29 against the limit.
    if (info.dwScale == 0 || info.dwRate == 0 || info.dwRate / info.dwScale > kMaxSampleRate) return AVIERR_BADFORMAT;
    if (info.dwStart > kMaxSamples) return AVIERR_BADFORMAT;
    for (uint64_t pos = c.next; pos + 8 <= strl.end;) {
      if (FAILED(hr = riff_.ReadChunk(pos, strl.end, c))) return hr;
      if (c.id == kStrf && !s.hasFormat) {
        if (FAILED(hr = riff_.ReadBody(c, kMaxFormatBytes, s.parsed.format))) return hr;
        s.hasFormat = true;
      } else if (c.id == kStrn) {
        Bytes name;
        if (FAILED(hr = riff_.ReadBody(c, kMaxHeaderChunk, name))) return hr;
        // A display name: one longer than the field is shortened.
        name.push_back(0);
        // The zero appended above stops strlen even when the chunk is empty or has no terminator
        // of its own.
        size_t n = std::min(std::strlen(reinterpret_cast<char*>(name.data())), sizeof info.szName - 1);
        std::memcpy(info.szName, name.data(), n);
        info.szName[n] = 0;
      } else if (c.id == kIndx) {
        s.indx = c;
        s.hasIndx = true;
      }
      pos = c.next;
    }
    if (info.fccType == streamtypeVIDEO) {
      if (!s.hasFormat || FAILED(CheckVideoFormat(s.parsed.format))) return AVIERR_BADFORMAT;
      const BITMAPINFOHEADER& bih = Bih(s.parsed.format);
      // An empty rectangle, which is also what a strh of less than 56 bytes leaves, is replaced by
      // the size in the format. The height is made positive because top-down bitmaps store it as
      // negative.
      if (info.rcFrame.right <= info.rcFrame.left || info.rcFrame.bottom <= info.rcFrame.top)
        info.rcFrame = {0, 0, bih.biWidth, std::abs(bih.biHeight)};
    } else if (info.fccType == streamtypeAUDIO) {
      if (!s.hasFormat || FAILED(CheckAudioFormat(s.parsed.format))) return AVIERR_BADFORMAT;
      WORD align = AudioKeyOf(s.parsed.format).blockAlign;
      // PCM has samples of fixed size, so a missing sample size is taken from the block alignment:
      // 4 bytes for 16-bit stereo.
      if (info.dwSampleSize == 0 && AudioKeyOf(s.parsed.format).tag == WAVE_FORMAT_PCM) info.dwSampleSize = align;
    }
    if (info.dwSampleSize > (1u << 24)) return AVIERR_BADFORMAT;
    // The index is created with the sample size, so this has to follow the correction above and
    // precede the first Add.
    s.parsed.index = SampleIndex(info.dwSampleSize);
    return S_OK;
  }

  // The 8-byte header and the body must both lie in a single range: a header at 1000 with size 100
  // needs a range that reaches 1108. A pad byte is not counted.
  bool InMovi(uint64_t header, uint64_t size) const {
    uint64_t end = header + 8 + size;
    for (const Range& r : movi_)
      if (header >= r.begin && end <= r.end) return true;
    return false;
  }

  // Takes the position of the chunk header, but the index stores that of the data, 8 bytes further
  // on.
  HRESULT Add(StreamState& s, uint64_t header, uint32_t size, bool key) {
    if (!InMovi(header, size)) return AVIERR_BADFORMAT;
    return s.parsed.index.Add(header + 8, size, key) ? S_OK : AVIERR_BADFORMAT;
  }

  // Marks in done the streams served by their own indx, so that the fallback adds no sample twice.
  // An indx that is malformed fails the whole parse; one that is merely unusable leaves its stream
  // to the fallback.
  HRESULT BuildIndexes() {
    bool anyIndx = std::any_of(streams_.begin(), streams_.end(), [](const StreamState& s) { return s.hasIndx; });
    HRESULT hr = S_OK;
    std::vector<bool> done(streams_.size(), false);
    if (anyIndx) {
      for (size_t i = 0; i < streams_.size(); ++i) {
        if (!streams_[i].hasIndx) continue;
        bool usable = false;
        if (FAILED(hr = OpenDmlIndex(streams_[i], usable))) return hr;
        done[i] = usable;
      }
    }
    if (std::all_of(done.begin(), done.end(), [](bool d) { return d; })) return S_OK;
    if (haveIdx1_ && haveFirstMovi_) return Idx1(done);
    return Scan(done);
  }

  // The chunk is either a standard index itself or a list of positions of standard indexes, which
  // are read in order so that samples are added in sequence. The 24-byte header is checked before
  // its fields are read.
  HRESULT OpenDmlIndex(StreamState& s, bool& usable) {
    Bytes body;
    HRESULT hr = riff_.ReadBody(s.indx, kMaxHeaderChunk, body);
    if (FAILED(hr)) return hr;
    if (body.size() < 24) return AVIERR_BADFORMAT;
    uint16_t longsPerEntry = Le16(&body[0]);
    uint8_t subType = body[2], type = body[3];
    uint32_t entries = Le32(&body[4]);
    if (subType != 0) return S_OK;  // field indexes: fall back to idx1
    if (type == kIndexOfChunks) {
      usable = true;
      return StandardIndex(s, body);
    }
    if (type != kIndexOfIndexes || longsPerEntry != 4) return AVIERR_BADFORMAT;
    // The product is taken in 64 bits because a large count would wrap in 32: 0x10000000 * 16
    // would become 0 and pass.
    if (uint64_t{entries} * 16 > body.size() - 24) return AVIERR_BADFORMAT;
    for (uint32_t e = 0; e < entries; ++e) {
      const uint8_t* p = &body[24 + size_t{e} * 16];
      uint64_t at = Le64(p);
      if (at == 0 && Le32(p + 8) == 0) continue;  // an unused slot
      RiffChunk ix;
      if (at > file_.Size() || FAILED(hr = riff_.ReadChunk(at, file_.Size(), ix))) return AVIERR_BADFORMAT;
      Bytes std;
      if (FAILED(hr = riff_.ReadBody(ix, kMaxStandardIndex, std))) return hr;
      if (FAILED(hr = StandardIndex(s, std))) return hr;
    }
    usable = true;
    return S_OK;
  }

  HRESULT StandardIndex(StreamState& s, const Bytes& body) {
    if (body.size() < 24) return AVIERR_BADFORMAT;
    uint16_t longsPerEntry = Le16(&body[0]);
    uint32_t entries = Le32(&body[4]);
    uint64_t base = Le64(&body[12]);
    if (body[3] != kIndexOfChunks || body[2] != 0 || longsPerEntry != 2) return AVIERR_BADFORMAT;
    if (uint64_t{entries} * 8 > body.size() - 24) return AVIERR_BADFORMAT;
    for (uint32_t e = 0; e < entries; ++e) {
      const uint8_t* p = &body[24 + size_t{e} * 8];
      uint64_t data = base + Le32(p);
      uint32_t size = Le32(p + 4);
      // Entries point at chunk data, so a value below 8 would wrap when the header position is
      // computed. The second test catches a base plus offset that has wrapped.
      if (data < 8 || data < base) return AVIERR_BADFORMAT;
      // The top bit of the size marks a sample that is not a key frame: 0x80000400 means 1024
      // bytes, not key.
      HRESULT hr = Add(s, data - 8, size & 0x7FFFFFFF, !(size & 0x80000000));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT Idx1(const std::vector<bool>& done) {
    uint64_t entries = idx1_.BodySize() / 16;
    // Limits the table to 2 GiB: 2^27 entries of 16 bytes.
    if (entries > (1u << 27)) return AVIERR_BADFORMAT;
    Bytes body(static_cast<size_t>(entries * 16));
    if (!body.empty() && !file_.ReadAt(idx1_.data, body.data(), body.size())) return AVIERR_FILEREAD;
    // Offsets count from the 'movi' list type, or, in some files, from the start of the file.
    const uint64_t moviBase = firstMovi_.data - 4;
    int mode = -1;  // 0 relative, 1 absolute
    for (uint64_t e = 0; e < entries; ++e) {
      const uint8_t* p = &body[static_cast<size_t>(e * 16)];
      FOURCC ckid = Le32(p);
      uint32_t flags = Le32(p + 4);
      uint64_t offset = Le32(p + 8);
      uint32_t size = Le32(p + 12);
      int n = StreamOfChunkId(ckid, streams_.size());
      // The upper half of an id holds its last two characters. Entries ending in "pc" are palette
      // changes, not samples, and are skipped along with lists and ids that name no stream.
      if (n < 0 || (flags & AVIIF_LIST) || (ckid >> 16) == mmioFOURCC(0, 0, 'p', 'c') >> 16) continue;
      // The first usable entry settles the base for the whole table. This comes before the done
      // test, so an entry of a stream that is already indexed can settle it too.
      if (mode < 0) mode = Idx1Base(ckid, moviBase + offset, offset);
      if (mode < 0) return AVIERR_BADFORMAT;
      if (done[static_cast<size_t>(n)]) continue;
      // With the movi type at 2056, a relative offset of 4 gives a header at 2060, right after the
      // type.
      uint64_t header = mode == 0 ? moviBase + offset : offset;
      HRESULT hr = Add(streams_[static_cast<size_t>(n)], header, size, (flags & AVIIF_KEYFRAME) != 0);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // Which base the first entry's offset uses: its chunk header must carry its id.
  int Idx1Base(FOURCC ckid, uint64_t relative, uint64_t absolute) const {
    // Relative is tried first, so it wins if both positions happen to carry the id.
    for (auto [at, mode] : {std::pair{relative, 0}, std::pair{absolute, 1}}) {
      uint8_t h[4];
      if (at + 8 <= file_.Size() && file_.ReadAt(at, h, 4) && Le32(h) == ckid) return mode;
    }
    return -1;
  }

  // Without an index, the movie data itself is walked.
  HRESULT Scan(const std::vector<bool>& done) {
    for (const Range& r : movi_) {
      HRESULT hr = ScanList(r.begin, r.end, done, 0);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT ScanList(uint64_t begin, uint64_t end, const std::vector<bool>& done, int depth) {
    for (uint64_t pos = begin; pos + 8 <= end;) {
      RiffChunk c;
      HRESULT hr = riff_.ReadChunk(pos, end, c);
      if (FAILED(hr)) return hr;
      // Only rec lists directly inside movi are entered, which bounds the recursion to one level.
      // A deeper list falls to the else branch, where its LIST id matches no stream.
      if (c.IsList(kRec) && depth == 0) {
        if (FAILED(hr = ScanList(c.data, c.end, done, depth + 1))) return hr;
      } else {
        int n = StreamOfChunkId(c.id, streams_.size());
        if (n >= 0 && !done[static_cast<size_t>(n)] && (c.id >> 16) != mmioFOURCC(0, 0, 'p', 'c') >> 16) {
          // A chunk header has no key frame flag, so each scanned sample is marked as key. InMovi
          // is not needed, since the walk stays inside a movi range.
          if (!streams_[static_cast<size_t>(n)].parsed.index.Add(c.data, c.size, true)) return AVIERR_BADFORMAT;
        }
      }
      pos = c.next;
    }
    return S_OK;
  }

  const FileIo& file_;
  RiffReader riff_;
  ParsedAvi& out_;
  std::vector<StreamState> streams_;
  std::vector<Range> movi_;
  RiffChunk firstMovi_{};
  RiffChunk idx1_{};
  bool haveHeader_ = false;
  bool haveIdx1_ = false;
  bool haveFirstMovi_ = false;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Decimal is tried first and hex second. For two decimal digits hex never changes the outcome, as
// it gives at least the same number ("12" is 12 or 18), so it matters only for ids with letters,
// such as "0A" for stream 10.
int StreamOfChunkId(FOURCC ckid, size_t streams) {
  char a = static_cast<char>(ckid), b = static_cast<char>(ckid >> 8);
  if (a >= '0' && a <= '9' && b >= '0' && b <= '9') {
    size_t n = static_cast<size_t>((a - '0') * 10 + (b - '0'));
    if (n < streams) return static_cast<int>(n);
  }
  int hi = hexValue(a), lo = hexValue(b);
  if (hi < 0 || lo < 0) return -1;
  size_t n = static_cast<size_t>(hi * 16 + lo);
  return n < streams ? static_cast<int>(n) : -1;
}

// The old content of out is dropped first. After a failure out may be partly filled, for instance
// with the main header but no streams, so use it only on success.
HRESULT ParseAvi(const FileIo& file, ParsedAvi& out) {
  out = ParsedAvi{};
  return Parser(file, out).Run();
}

}  // namespace kv::avi
