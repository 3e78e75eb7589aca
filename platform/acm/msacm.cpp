// The conversion-stream calls over PcmConverter, with the platform's handle and header rules.
#include "platform/acm/msacm.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/acm/pcm_converter.h"
#include "platform/kernel/handle_table.h"

namespace kv::acm {
namespace {

// The buffers as they were when the header was prepared. Convert and unprepare compare the header
// with this copy, because the caller can change the header's fields in between.
struct Prepared {
  LPBYTE pbSrc;
  DWORD cbSrcLength;
  LPBYTE pbDst;
  DWORD cbDstLength;
};

// One open conversion. The mutex guards the converter's running state and the map of prepared
// headers. The map goes by the header's address, so a copy of a prepared header elsewhere in
// memory does not count as prepared.
struct Stream {
  explicit Stream(const PcmFormat& src, const PcmFormat& dst) : converter(src, dst) {}
  std::mutex mutex;
  PcmConverter converter;
  std::map<const ACMSTREAMHEADER*, Prepared> prepared;  // headers prepared on this stream
};

// The table is built on first use, so no call depends on the order in which static objects are
// initialised.
HandleTable<Stream>& Streams() {
  static HandleTable<Stream> table;
  return table;
}

// Valid handles are nonzero 16-bit words. The range check comes before the cast to 32 bits, which
// could otherwise cut a large pointer value down to the number of an open stream.
Stream* Find(HACMSTREAM has) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(has);
  return v == 0 || v > 0xFFFF ? nullptr : Streams().Get(static_cast<uint32_t>(v));
}

bool HeaderOk(const ACMSTREAMHEADER* h) { return h != nullptr && h->cbStruct >= sizeof(ACMSTREAMHEADER); }

}  // namespace
}  // namespace kv::acm

using kv::acm::Find;
using kv::acm::Stream;

KVAPI MMRESULT acmStreamOpen(LPHACMSTREAM phas, HACMDRIVER had, LPWAVEFORMATEX pwfxSrc, LPWAVEFORMATEX pwfxDst,
                             LPWAVEFILTER pwfltr, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
  const bool query = (fdwOpen & ACM_STREAMOPENF_QUERY) != 0;
  // Cleared before the checks, so a failed open or a query leaves a null handle behind.
  if (phas != nullptr) *phas = nullptr;
  if (fdwOpen & ~DWORD{ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_ASYNC | ACM_STREAMOPENF_NONREALTIME})
    return MMSYSERR_INVALFLAG;
  if (pwfxSrc == nullptr || pwfxDst == nullptr || (phas == nullptr && !query)) return MMSYSERR_INVALPARAM;
  if (had != nullptr) return MMSYSERR_INVALHANDLE;  // no installable drivers here
  // No filters and no asynchronous conversion: the PCM converter works in the caller's thread.
  if (pwfltr != nullptr || (fdwOpen & ACM_STREAMOPENF_ASYNC)) return ACMERR_NOTPOSSIBLE;
  const auto src = kv::acm::ReadPcmFormat(pwfxSrc);
  const auto dst = kv::acm::ReadPcmFormat(pwfxDst);
  if (!src || !dst) return ACMERR_NOTPOSSIBLE;
  // A query ends here, with both formats checked and no stream created.
  if (query) return MMSYSERR_NOERROR;
  const uint32_t h = kv::acm::Streams().Insert(std::make_unique<Stream>(*src, *dst));
  if (h == 0) return MMSYSERR_NOMEM;
  *phas = WordToHandle<HACMSTREAM>(h);
  return MMSYSERR_NOERROR;
}

KVAPI MMRESULT acmStreamClose(HACMSTREAM has, DWORD fdwClose) {
  if (Find(has) == nullptr) return MMSYSERR_INVALHANDLE;
  if (fdwClose != 0) return MMSYSERR_INVALFLAG;
  kv::acm::Streams().Remove(HandleToWord(has));
  return MMSYSERR_NOERROR;
}

KVAPI MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, LPDWORD pdwOutputBytes, DWORD fdwSize) {
  Stream* s = Find(has);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (pdwOutputBytes == nullptr) return MMSYSERR_INVALPARAM;
  if (fdwSize & ~DWORD{ACM_STREAMSIZEF_QUERYMASK}) return MMSYSERR_INVALFLAG;
  const auto& c = s->converter;
  uint64_t bytes;
  switch (fdwSize & ACM_STREAMSIZEF_QUERYMASK) {
    case ACM_STREAMSIZEF_SOURCE:
      // Only whole source frames count. For 4000 bytes of 16-bit stereo at 44100 Hz going to
      // 16-bit mono at 22050 Hz, 1000 frames give at most 1002 / 2 + 2 = 503 frames, which is 1006
      // bytes.
      bytes = c.MaxOutputFrames(cbInput / c.src().blockAlign()) * c.dst().blockAlign();
      // The converter's bound includes a margin and can be above 0 for no frames at all; less than
      // one source frame must still end as not possible.
      if (cbInput < c.src().blockAlign()) bytes = 0;
      break;
    case ACM_STREAMSIZEF_DESTINATION:
      // The reverse question: 1006 destination bytes are 503 frames, which have room for the
      // output of 1001 source frames, or 4004 bytes.
      bytes = c.MaxInputFrames(cbInput / c.dst().blockAlign()) * c.src().blockAlign();
      break;
    default:
      return MMSYSERR_INVALFLAG;
  }
  // The products are formed in 64 bits, so a size too large for a DWORD is refused and not cut
  // short.
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return ACMERR_NOTPOSSIBLE;
  *pdwOutputBytes = static_cast<DWORD>(bytes);
  return MMSYSERR_NOERROR;
}

KVAPI MMRESULT acmStreamPrepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwPrepare) {
  Stream* s = Find(has);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (!kv::acm::HeaderOk(pash) || pash->pbSrc == nullptr || pash->pbDst == nullptr) return MMSYSERR_INVALPARAM;
  if (fdwPrepare != 0) return MMSYSERR_INVALFLAG;
  std::lock_guard lock(s->mutex);
  // The copy taken the first time stays in force, even if the header's fields have changed since.
  if (s->prepared.count(pash)) return MMSYSERR_NOERROR;  // already prepared
  s->prepared[pash] = {pash->pbSrc, pash->cbSrcLength, pash->pbDst, pash->cbDstLength};
  // A plain assignment, which also clears a DONE bit left from earlier use.
  pash->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

KVAPI MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwUnprepare) {
  Stream* s = Find(has);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (!kv::acm::HeaderOk(pash)) return MMSYSERR_INVALPARAM;
  if (fdwUnprepare != 0) return MMSYSERR_INVALFLAG;
  std::lock_guard lock(s->mutex);
  const auto it = s->prepared.find(pash);
  // Both the flag and the map entry are required: the flag alone may be stale, or set for another
  // stream.
  if (!(pash->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) || it == s->prepared.end()) return ACMERR_UNPREPARED;
  const kv::acm::Prepared& p = it->second;
  // On a mismatch the header stays prepared. A caller that shortened cbSrcLength for its last
  // block can restore the length and call again.
  if (p.pbSrc != pash->pbSrc || p.cbSrcLength != pash->cbSrcLength || p.pbDst != pash->pbDst ||
      p.cbDstLength != pash->cbDstLength)
    return MMSYSERR_INVALPARAM;
  // p refers into this entry, so the comparison has to come before the erase.
  s->prepared.erase(it);
  pash->fdwStatus &= ~DWORD{ACMSTREAMHEADER_STATUSF_PREPARED};
  return MMSYSERR_NOERROR;
}

KVAPI MMRESULT acmStreamConvert(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwConvert) {
  Stream* s = Find(has);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (!kv::acm::HeaderOk(pash)) return MMSYSERR_INVALPARAM;
  if (fdwConvert & ~DWORD{ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END})
    return MMSYSERR_INVALFLAG;
  // Held through the conversion, so that calls on one stream run one after another and each finds
  // the resampler's state complete.
  std::lock_guard lock(s->mutex);
  const auto it = s->prepared.find(pash);
  if (!(pash->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) || it == s->prepared.end()) return ACMERR_UNPREPARED;
  // The buffers stay those prepared; the lengths may shrink, never grow.
  const kv::acm::Prepared& p = it->second;
  if (pash->pbSrc != p.pbSrc || pash->pbDst != p.pbDst || pash->cbSrcLength > p.cbSrcLength ||
      pash->cbDstLength > p.cbDstLength)
    return MMSYSERR_INVALPARAM;
  // Reset comes before the conversion and also discards computed frames that have not been written
  // yet.
  if (fdwConvert & ACM_STREAMCONVERTF_START) s->converter.Reset();
  size_t srcUsed = 0, dstUsed = 0;
  // BLOCKALIGN has no effect here, since the converter consumes whole frames in any case.
  s->converter.Convert(pash->pbSrc, pash->cbSrcLength, pash->pbDst, pash->cbDstLength,
                       (fdwConvert & ACM_STREAMCONVERTF_END) != 0, srcUsed, dstUsed);
  // Less than cbSrcLength may be used when the destination fills up; the caller passes the rest
  // again in a later call.
  pash->cbSrcLengthUsed = static_cast<DWORD>(srcUsed);
  pash->cbDstLengthUsed = static_cast<DWORD>(dstUsed);
  pash->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}
