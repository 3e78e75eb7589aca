// AVISave and AVISaveV: streams written into a new file through its handler.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/avifile/codec_bridge.h"
#include "platform/avifile/edit_stream.h"
#include "platform/avifile/finish.h"
#include "platform/avifile/stream_util.h"

namespace kv::avi {
namespace {

constexpr DWORD kDIB = mmioFOURCC('D', 'I', 'B', ' ');
// Used when neither the options nor the stream name a quality of 10000 or less.
constexpr LONG kDefaultQuality = 7500;

// Samples passed on unchanged, frames written as uncompressed DIBs, or frames decoded and
// compressed again.
enum class Mode { kCopy, kDecode, kEncode };

// Lets codes that differ only in case compare as equal, such as 'mjpg' and 'MJPG'.
DWORD upperFourcc(DWORD f) {
  DWORD out = 0;
  for (int i = 0; i < 4; ++i) {
    auto c = static_cast<uint8_t>(f >> (8 * i));
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    out |= DWORD{c} << (8 * i);
  }
  return out;
}

bool isUncompressed(const Bytes& format) {
  return format.size() >= sizeof(BITMAPINFOHEADER) &&
         (Bih(format).biCompression == BI_RGB || Bih(format).biCompression == BI_BITFIELDS);
}

// Whether the samples of a stream can be written as they are under the stream's own format:
// every segment has that format (audio: the same samples), and compressed video segments begin
// with a key frame of their source.
bool copyable(PAVISTREAM s, const AVISTREAMINFO& si, const Bytes& format) {
  IKvSegments* segments = nullptr;
  if (FAILED(s->QueryInterface(IID_IKvSegments, reinterpret_cast<LPVOID*>(&segments))))
    return !(si.dwFlags & AVISTREAMINFO_FORMATCHANGES);
  std::vector<SegmentRef> all = segments->Segments();
  segments->Release();
  const bool video = si.fccType == streamtypeVIDEO, compressed = video && !isUncompressed(format);
  Bytes f;
  for (const SegmentRef& seg : all) {
    if (!ReadWholeFormat(seg.source, seg.sourceStart, f)) return false;
    if (si.fccType == streamtypeAUDIO) {
      // Audio records may differ in length and still describe the same samples, so their keys are
      // compared; video formats must match byte for byte.
      if (f.size() < sizeof(WAVEFORMAT) || !(AudioKeyOf(f) == AudioKeyOf(format))) return false;
    } else if (f != format) {
      return false;
    }
    // A segment that starts between key frames depends on frames the edited stream does not
    // contain, so copying it would leave its first frames undecodable.
    if (compressed && seg.source->FindSample(seg.sourceStart, FIND_PREV | FIND_KEY) != seg.sourceStart) return false;
  }
  return true;
}

// The state of one stream during a save: prepare fills in the source side, saveInto attaches the
// destination, and writeChunk advances the positions. The source is borrowed from the caller,
// while the destination stream and the frame reader are released by the destructor, also when a
// save breaks off early.
struct Plan {
  PAVISTREAM src = nullptr;
  AVISTREAMINFO info{};
  Bytes format;  // what the new stream gets
  Mode mode = Mode::kCopy;
  PAVISTREAM dst = nullptr;
  PGETFRAME frames = nullptr;
  std::unique_ptr<codec::FrameEncoder> encoder;
  DWORD compressor = 0;
  Bytes encoderInput;  // the 24-bit header the encoder takes
  // The target is the quality asked for; the current quality may drop below it to meet a data rate
  // and climbs back no further than the target.
  LONG quality = kDefaultQuality, target = kDefaultQuality, keyEvery = 0;
  double budget = 0;  // bytes a frame may take, 0 for no data rate
  uint64_t groupBytes = 0;
  LONG groupFrames = 0;
  // Source positions run from pos to end. The destination counts separately, from dstStart by
  // written, as the two streams may start at different samples.
  LONG pos = 0, end = 0, dstStart = 0, written = 0;
  // Audio chunk k ends at sample start + floor((k + 1) * num / den): one second each, or the
  // stretch of the interleave period, so that each chunk starts with its video frames.
  int64_t num = 1, den = 1, chunkIndex = 0;
  Bytes buffer;
  std::vector<uint8_t> encoded;

  ~Plan() {
    if (frames) AVIStreamGetFrameClose(frames);
    if (dst) dst->Release();
  }
  bool Done() const { return pos >= end; }
  LONG ChunkEnd(int64_t k) const {
    // Each end is computed from the stream's start, so rounding does not add up. For 44100 Hz
    // audio beside video at 30000/1001 with a period of one frame, a chunk spans 1471.47 samples
    // and the ends fall at 1471, 2942 and 4414. The product is taken in 128 bits because num
    // already holds several factors.
    int64_t e = static_cast<int64_t>(info.dwStart) + static_cast<int64_t>((static_cast<__int128>(k + 1) * num) / den);
    return static_cast<LONG>(std::min<int64_t>(e, end));
  }
  // At least one sample, so that a period shorter than a sample still makes progress.
  LONG NextChunk() const { return std::max<LONG>(1, ChunkEnd(chunkIndex) - pos); }
  // Sizes the progress report without reading anything: a frame is one chunk, and audio steps
  // through the same chunk ends that writing uses.
  int64_t Chunks() const {
    if (info.fccType != streamtypeAUDIO) return end - pos;
    int64_t n = 0;
    for (int64_t k = 0, at = pos; at < end; ++k, ++n) at = std::max<int64_t>(at + 1, ChunkEnd(k));
    return n;
  }
};

// Called again during the save when the quality changes; the new encoder replaces the old one and
// has seen none of the earlier frames.
HRESULT openEncoder(Plan& p) {
  auto* head = reinterpret_cast<const BITMAPINFOHEADER*>(p.encoderInput.data());
  p.encoder = OpenEncoder(p.compressor, head, p.encoderInput.size(), p.quality, p.keyEvery);
  return p.encoder ? AVIERR_OK : AVIERR_NOCOMPRESSOR;
}

// Chooses how a stream is written and what its format is.
HRESULT prepare(Plan& p, const AVICOMPRESSOPTIONS* opts, LONG interleave, const AVISTREAMINFO* video) {
  if (!StreamInfoOf(p.src, p.info)) return AVIERR_BADHANDLE;
  p.pos = static_cast<LONG>(p.info.dwStart);
  p.end = p.pos + static_cast<LONG>(p.info.dwLength);
  Bytes own;
  ReadWholeFormat(p.src, p.pos, own);
  p.format = own;
  if (p.info.fccType == streamtypeAUDIO) {
    if (own.size() < sizeof(WAVEFORMAT) || !p.info.dwSampleSize) return AVIERR_BADFORMAT;
    if (opts && opts->lpFormat && opts->cbFormat >= sizeof(WAVEFORMAT)) {
      Bytes wanted(static_cast<const uint8_t*>(opts->lpFormat),
                   static_cast<const uint8_t*>(opts->lpFormat) + opts->cbFormat);
      if (!(AudioKeyOf(wanted) == AudioKeyOf(own))) return AVIERR_UNSUPPORTED;  // no audio conversion here
    }
    // Rate over scale is the number of samples in a second, the chunk length without interleaving.
    // The factors below turn it into the samples that go with the given number of video frames.
    p.num = p.info.dwRate;
    p.den = p.info.dwScale;
    if (interleave > 0 && video && video->dwRate) {
      p.num *= int64_t{interleave} * video->dwScale;
      p.den *= video->dwRate;
    }
    return AVIERR_OK;
  }
  // Other stream types and empty video keep the default mode and are copied.
  if (p.info.fccType != streamtypeVIDEO || p.end == p.pos) return AVIERR_OK;
  if (own.size() < sizeof(BITMAPINFOHEADER)) return AVIERR_BADFORMAT;

  const DWORD wanted = opts ? upperFourcc(opts->fccHandler) : 0;
  const bool uniform = copyable(p.src, p.info, own);
  // Any uncompressed layout counts as the same handler, so asking for DIB does not convert a
  // uniform stream that is already uncompressed.
  const DWORD current = isUncompressed(own) ? kDIB : upperFourcc(Bih(own).biCompression);
  if (uniform && (wanted == 0 || wanted == current)) return AVIERR_OK;  // copied as it is
  // No wish for a handler gets here only when the segments cannot be copied together; they are
  // then stored uncompressed.
  p.mode = wanted == 0 || wanted == kDIB ? Mode::kDecode : Mode::kEncode;
  // Frames whose formats differ all become 24-bit; a uniform stream keeps its depth where it can.
  const bool want24 = !uniform || p.mode == Mode::kEncode;
  p.frames = AVIStreamGetFrameOpen(
      p.src, want24 ? reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT) : nullptr);
  if (!p.frames) return AVIERR_NOCOMPRESSOR;
  // The first frame is decoded now because its header settles the format of the new stream, which
  // has to be set before any write.
  auto* first = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(p.frames, p.pos));
  if (!first) return AVIERR_COMPRESSOR;
  // The pixels follow the header and colour table directly, so just this front part is kept.
  const size_t headerBytes = first->biSize + ColorEntries(*first) * sizeof(RGBQUAD);
  Bytes header(reinterpret_cast<const uint8_t*>(first), reinterpret_cast<const uint8_t*>(first) + headerBytes);
  p.info.fccHandler = kDIB;
  p.info.dwSampleSize = 0;  // one frame a sample, whatever size the source's frames had
  if (p.mode == Mode::kDecode) {
    p.format = std::move(header);
    return AVIERR_OK;
  }
  p.compressor = wanted;
  p.encoderInput = std::move(header);
  // The field is unsigned, so a default given as -1 is far above 10000 and falls through to the
  // stream's own quality.
  if (opts && opts->dwQuality <= 10000) {
    p.target = static_cast<LONG>(opts->dwQuality);
  } else if (p.info.dwQuality <= 10000) {
    p.target = static_cast<LONG>(p.info.dwQuality);
  }
  p.quality = p.target;
  if (opts && (opts->dwFlags & AVICOMPRESSF_KEYFRAMES)) p.keyEvery = static_cast<LONG>(opts->dwKeyFrameEvery);
  // The rate is spread over the frames: 300000 bytes a second at 30 frames a second allow 10000
  // bytes a frame.
  if (opts && (opts->dwFlags & AVICOMPRESSF_DATARATE) && opts->dwBytesPerSecond && p.info.dwRate)
    p.budget = static_cast<double>(opts->dwBytesPerSecond) * p.info.dwScale / p.info.dwRate;
  HRESULT hr = openEncoder(p);
  if (FAILED(hr)) return hr;
  // Copied, because the encoder that owns this header may be replaced during the save.
  p.format.assign(reinterpret_cast<const uint8_t*>(p.encoder->Output()),
                  reinterpret_cast<const uint8_t*>(p.encoder->Output()) + p.encoder->OutputSize());
  p.info.fccHandler = wanted;
  p.info.dwQuality = static_cast<DWORD>(p.target);
  return AVIERR_OK;
}

// With a data rate, the quality follows the size of the frames at each key-frame boundary.
HRESULT followDataRate(Plan& p, size_t frameBytes) {
  if (p.budget <= 0) return AVIERR_OK;
  p.groupBytes += frameBytes;
  ++p.groupFrames;
  // A group is keyEvery frames long, or a single frame when no key interval was given.
  if (p.groupFrames < std::max<LONG>(p.keyEvery, 1)) return AVIERR_OK;
  const double average = static_cast<double>(p.groupBytes) / p.groupFrames;
  p.groupBytes = 0;
  p.groupFrames = 0;
  LONG quality = p.quality;
  // Too large an average cuts the quality by a fifth, 7500 to 6000. Below half the budget it rises
  // by a quarter, 6000 to 7501, capped at the target. The band in between changes nothing, which
  // keeps the quality from swinging at every group.
  if (average > p.budget) {
    quality = std::max<LONG>(100, quality * 4 / 5);
  } else if (average < p.budget / 2) {
    quality = std::min<LONG>(p.target, quality * 5 / 4 + 1);
  }
  // A new encoder is opened only for a real change, since it loses what the old one knew of
  // previous frames.
  if (quality == p.quality) return AVIERR_OK;
  p.quality = quality;
  return openEncoder(p);
}

// Produces the next chunk of one stream by decoding, encoding or copying, writes it, and only then
// moves the positions on. The data pointer refers to memory owned by the plan or its frame reader,
// so it has to be written before the next frame is fetched.
HRESULT writeChunk(Plan& p) {
  LONG bytes = 0, samples = 0;
  DWORD flags = 0;
  const void* data = nullptr;
  if (p.info.fccType == streamtypeVIDEO && p.mode != Mode::kCopy) {
    auto* dib = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(p.frames, p.pos));
    if (!dib) return AVIERR_COMPRESSOR;
    const Bytes& expected = p.mode == Mode::kDecode ? p.format : p.encoderInput;
    const auto* want = reinterpret_cast<const BITMAPINFOHEADER*>(expected.data());
    // The destination's format and the encoder's input were fixed from the first frame, so a frame
    // of another shape cannot be written under them.
    if (dib->biWidth != want->biWidth || dib->biHeight != want->biHeight || dib->biBitCount != want->biBitCount)
      return AVIERR_INTERNAL;
    const auto* bits = reinterpret_cast<const uint8_t*>(dib) + dib->biSize + ColorEntries(*dib) * sizeof(RGBQUAD);
    samples = 1;
    if (p.mode == Mode::kDecode) {
      data = bits;
      bytes = static_cast<LONG>(dib->biSizeImage);
      // An uncompressed frame needs no other frame to be shown.
      flags = AVIIF_KEYFRAME;
    } else {
      bool key = false;
      if (!p.encoder->Encode(bits, p.encoded, key)) return AVIERR_COMPRESSOR;
      data = p.encoded.data();
      bytes = static_cast<LONG>(p.encoded.size());
      flags = key ? AVIIF_KEYFRAME : 0;
    }
  } else {
    const LONG want = p.info.fccType == streamtypeAUDIO ? p.NextChunk() : 1;
    LONG need = 0;
    // Asks for the byte count first, so that the buffer fits whatever the source holds at this
    // position.
    HRESULT hr = p.src->Read(p.pos, want, nullptr, 0, &need, nullptr);
    if (FAILED(hr)) return hr;
    // Never empty, because a null buffer would turn the read below into another size query.
    p.buffer.resize(static_cast<size_t>(std::max<LONG>(need, 1)));
    // A read may stop early at a segment's end; what it gives is written as one chunk.
    if (FAILED(hr = p.src->Read(p.pos, want, p.buffer.data(), need, &bytes, &samples))) return hr;
    // Without this a read that yields nothing would repeat forever at the same position.
    if (samples <= 0) return AVIERR_FILEREAD;
    data = p.buffer.data();
    if (p.info.fccType != streamtypeVIDEO || p.src->FindSample(p.pos, FIND_PREV | FIND_KEY) == p.pos)
      flags = AVIIF_KEYFRAME;
  }
  LONG put = 0;
  HRESULT hr = p.dst->Write(p.dstStart + p.written, samples, const_cast<void*>(data), bytes, flags, &put, nullptr);
  if (FAILED(hr)) return hr;
  if (p.mode == Mode::kEncode && FAILED(hr = followDataRate(p, static_cast<size_t>(bytes)))) return hr;
  p.pos += samples;
  p.written += samples;
  // The index moves only once the chunk's end is reached. If a read towards 1470 stops at 1000,
  // the next one asks for the remaining 470 and the following chunks stay aligned.
  if (p.pos >= p.ChunkEnd(p.chunkIndex)) ++p.chunkIndex;
  return AVIERR_OK;
}

// Which stream's next chunk starts first in time.
size_t earliest(const std::vector<std::unique_ptr<Plan>>& plans) {
  // Stays at this value when all streams are done, which ends the caller's loop.
  size_t best = SIZE_MAX;
  for (size_t i = 0; i < plans.size(); ++i) {
    const Plan& p = *plans[i];
    if (p.Done()) continue;
    if (best == SIZE_MAX) {
      best = i;
      continue;
    }
    const Plan& b = *plans[best];
    // (p.pos - start) * scale / rate  <  (b.pos - start) * scale / rate
    auto lhs = static_cast<__int128>(p.pos - static_cast<LONG>(p.info.dwStart)) * p.info.dwScale * b.info.dwRate;
    // Cross-multiplying compares the times without rounding. Video frame 1 at 30 a second against
    // audio sample 1470 at 44100 gives 1 * 44100 and 1470 * 30, a tie, so audio goes first.
    auto rhs = static_cast<__int128>(b.pos - static_cast<LONG>(b.info.dwStart)) * b.info.dwScale * p.info.dwRate;
    // At the same time, audio goes first so that a player has it before the frames it goes with.
    if (lhs < rhs || (lhs == rhs && p.info.fccType == streamtypeAUDIO && b.info.fccType != streamtypeAUDIO)) best = i;
  }
  return best;
}

// Works in three passes: plan all streams, create them in the file, then write their chunks. A
// stream that cannot be converted therefore fails the save before any stream is created.
HRESULT saveInto(PAVIFILE file, AVISAVECALLBACK callback, int n, PAVISTREAM* streams, LPAVICOMPRESSOPTIONS* options) {
  LONG interleave = 0;
  for (int i = 0; i < n; ++i) {
    const AVICOMPRESSOPTIONS* o = options ? options[i] : nullptr;
    // The last option set with the flag decides the period for the whole file, and a period of 0
    // counts as 1.
    if (o && (o->dwFlags & AVICOMPRESSF_INTERLEAVE))
      interleave = std::max<LONG>(1, static_cast<LONG>(o->dwInterleaveEvery));
  }
  const AVISTREAMINFO* video = nullptr;
  // Declared outside the loop because the video pointer refers to it while the plans are prepared.
  AVISTREAMINFO videoInfo;
  for (int i = 0; i < n && !video; ++i)
    if (StreamInfoOf(streams[i], videoInfo) && videoInfo.fccType == streamtypeVIDEO) video = &videoInfo;

  std::vector<std::unique_ptr<Plan>> plans;
  for (int i = 0; i < n; ++i) {
    auto p = std::make_unique<Plan>();
    p->src = streams[i];
    HRESULT hr = prepare(*p, options ? options[i] : nullptr, interleave, video);
    if (FAILED(hr)) return hr;
    plans.push_back(std::move(p));
  }
  // The handler sees the platform's order: each stream created and given its format, then the writes.
  for (auto& p : plans) {
    AVISTREAMINFO si = p->info;
    // The copied info describes the source; the new stream starts empty and grows with the writes.
    si.dwLength = 0;
    si.dwSuggestedBufferSize = 0;
    if (p->format.size() >= sizeof(BITMAPINFOHEADER) && si.fccType == streamtypeVIDEO)
      si.rcFrame = {0, 0, Bih(p->format).biWidth, std::abs(Bih(p->format).biHeight)};
    HRESULT hr = file->CreateStream(&p->dst, &si);
    if (FAILED(hr)) return hr;
    if (!p->format.empty() && FAILED(hr = p->dst->SetFormat(0, p->format.data(), static_cast<LONG>(p->format.size()))))
      return hr;
    // The start is read back from the created stream, as the handler need not have kept the
    // requested one.
    AVISTREAMINFO created;
    p->dstStart = StreamInfoOf(p->dst, created) ? static_cast<LONG>(created.dwStart) : 0;
  }
  int64_t total = 0, done = 0;
  for (auto& p : plans) total += p->Chunks();
  int percent = 0;
  // A nonzero answer from the callback cancels the save, here before any sample is written.
  if (callback && callback(0)) return AVIERR_USERABORT;
  auto step = [&](Plan& p) -> HRESULT {
    HRESULT hr = writeChunk(p);
    if (FAILED(hr)) return hr;
    ++done;
    int now = total ? static_cast<int>(done * 100 / total) : 100;
    // The callback runs only when the whole percentage changes, not for every chunk.
    if (now != percent) {
      percent = now;
      if (callback && callback(percent)) return AVIERR_USERABORT;
    }
    return AVIERR_OK;
  };
  // With a period the chunks are merged in time order; otherwise one stream is written completely
  // before the next begins.
  if (interleave > 0) {
    for (size_t i; (i = earliest(plans)) != SIZE_MAX;)
      if (HRESULT hr = step(*plans[i]); FAILED(hr)) return hr;
  } else {
    for (auto& p : plans)
      while (!p->Done())
        if (HRESULT hr = step(*p); FAILED(hr)) return hr;
  }
  // Reached with less than 100 when there was nothing to write, for example; the caller still gets
  // a closing report.
  if (percent != 100 && callback && callback(100)) return AVIERR_USERABORT;
  return AVIERR_OK;
}

}  // namespace
}  // namespace kv::avi

HRESULT AVISaveV(LPCSTR szFile, LPCLSID pclsidHandler, AVISAVECALLBACK lpfnCallback, int nStreams, PAVISTREAM* ppavi,
                 LPAVICOMPRESSOPTIONS* plpOptions) {
  if (!szFile || nStreams <= 0 || !ppavi) return AVIERR_BADPARAM;
  for (int i = 0; i < nStreams; ++i)
    if (!ppavi[i]) return AVIERR_BADPARAM;
  PAVIFILE file = nullptr;
  HRESULT hr = AVIFileOpen(&file, szFile, OF_CREATE | OF_READWRITE, pclsidHandler);
  if (FAILED(hr)) return hr;
  hr = kv::avi::saveInto(file, lpfnCallback, nStreams, ppavi, plpOptions);
  // The file is finished before it is let go, so that a failed last write is reported.
  kv::avi::IKvFinishFile* finish = nullptr;
  if (SUCCEEDED(file->QueryInterface(kv::avi::IID_IKvFinishFile, reinterpret_cast<LPVOID*>(&finish)))) {
    // Finish runs even after a failed or cancelled save, but its result counts only if the save
    // succeeded, so the first error is the one returned. By now saveInto has destroyed its plans
    // and released their destination streams.
    HRESULT done = finish->Finish();
    finish->Release();
    if (SUCCEEDED(hr)) hr = done;
  }
  file->Release();
  return hr;
}

HRESULT AVISave(LPCSTR szFile, LPCLSID pclsidHandler, AVISAVECALLBACK lpfnCallback, int nStreams, PAVISTREAM pfile,
                LPAVICOMPRESSOPTIONS lpsaveoptions, ...) {
  // The count also says how many variable arguments are read, so it is bounded before the list is
  // touched.
  if (nStreams <= 0 || nStreams > 1000) return AVIERR_BADPARAM;
  std::vector<PAVISTREAM> streams{pfile};
  std::vector<LPAVICOMPRESSOPTIONS> options{lpsaveoptions};
  va_list args;
  va_start(args, lpsaveoptions);
  // The named parameters are the first pair; the caller must pass a stream and an options pointer,
  // in that order, for each further one.
  for (int i = 1; i < nStreams; ++i) {
    streams.push_back(va_arg(args, PAVISTREAM));
    options.push_back(va_arg(args, LPAVICOMPRESSOPTIONS));
  }
  va_end(args);
  return AVISaveV(szFile, pclsidHandler, lpfnCallback, nStreams, streams.data(), options.data());
}
