/*
 * Implements editable streams as a tree of segments, each naming a run of samples in a source
 * stream, so edits rearrange segments and copy no sample data. Create puts a whole source into one
 * segment; Cut, Copy and Paste split and join trees, and Derive wraps a resulting tree in a new
 * stream. Reads, format lookups and searches map a position to its segment through SegmentAt and
 * then ask that segment's source at the matching sample. The length comes from the tree, while
 * info_ and format_ carry the stream's description.
 */
#include "platform/avifile/edit_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/avifile/flush.h"
#include "platform/avifile/stream_util.h"

namespace kv::avi {
namespace {

// Our own editable stream behind an interface pointer, or null.
EditStream* asEditStream(PAVISTREAM s) {
  // The reference is dropped at once, so the returned pointer is borrowed and valid only while the
  // caller keeps s alive.
  IKvSegments* segments = nullptr;
  if (!s || FAILED(s->QueryInterface(IID_IKvSegments, reinterpret_cast<LPVOID*>(&segments)))) return nullptr;
  segments->Release();
  return static_cast<EditStream*>(segments);
}

}  // namespace

HRESULT EditStream::Create(PAVISTREAM source, PAVISTREAM* out) {
  if (!out) return AVIERR_BADPARAM;
  *out = nullptr;
  // An editable source is cloned, so the new stream refers to the original sources instead of
  // stacking one editable stream on another.
  if (EditStream* edit = asEditStream(source)) return edit->Clone(out);
  if (HRESULT hr = FlushStream(source); FAILED(hr)) return hr;
  auto* e = new EditStream;
  if (source) {
    AVISTREAMINFO si;
    if (!StreamInfoOf(source, si)) {
      delete e;
      return AVIERR_BADHANDLE;
    }
    // The result is not checked: a source that yields no format can still be wrapped.
    ReadWholeFormat(source, static_cast<LONG>(si.dwStart), e->format_);
    e->info_ = si;
    // Editable streams count from 0, and the source's start moves into the segment. A source
    // starting at 5 with 10 samples is seen as 0 to 9, mapped to 5 to 14.
    e->info_.dwStart = 0;
    e->info_.dwEditCount = 0;
    e->typed_ = true;
    e->tree_ = SegmentTree::Of(
        {std::make_shared<SegmentSource>(source), static_cast<LONG>(si.dwStart), static_cast<LONG>(si.dwLength)});
  }
  // The count starts at 0, so this is the caller's reference.
  e->AddRef();
  *out = static_cast<IAVIStream*>(e);
  return AVIERR_OK;
}

STDMETHODIMP EditStream::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  // IUnknown is answered through the IAVIStream base each time, because COM compares IUnknown
  // pointers to tell objects apart and this class has several bases derived from IUnknown.
  if (riid == IID_IAVIEditStream) {
    *ppv = static_cast<IAVIEditStream*>(this);
  } else if (riid == IID_IKvSegments) {
    *ppv = static_cast<IKvSegments*>(this);
  } else if (riid == IID_IUnknown || riid == IID_IAVIStream) {
    *ppv = static_cast<IAVIStream*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) EditStream::Release() {
  // The count is kept in a local because the object may be gone by the return.
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

// The result carries one reference for the caller. Its edit count restarts at 0; Clone puts the
// original count back.
EditStream* EditStream::Derive(SegmentTree tree) const {
  auto* e = new EditStream;
  e->info_ = info_;
  e->info_.dwEditCount = 0;
  e->format_ = format_;
  e->typed_ = typed_;
  e->tree_ = std::move(tree);
  e->AddRef();
  return e;
}

STDMETHODIMP EditStream::Info(AVISTREAMINFO* psi, LONG lSize) {
  if (!psi) return AVIERR_BADPARAM;
  // Edits change the tree and not this field, so it is brought up to date at each query.
  info_.dwLength = static_cast<DWORD>(Length());
  CopyStreamInfo(psi, info_, lSize);
  return AVIERR_OK;
}

bool EditStream::SegmentAt(LONG lPos, SegmentRef& out) {
  int64_t start;
  const Segment* s = lPos >= 0 ? tree_.Find(lPos, start) : nullptr;
  if (!s) return false;
  out = {s->source->Stream(), s->start, s->length, static_cast<LONG>(start)};
  return true;
}

std::vector<SegmentRef> EditStream::Segments() {
  std::vector<SegmentRef> out;
  out.reserve(tree_.Count());
  // Returning true keeps the walk going; FindFormatChange returns false to stop it early.
  tree_.ForEach([&](const Segment& s, int64_t start) {
    out.push_back({s.source->Stream(), s.start, s.length, static_cast<LONG>(start)});
    return true;
  });
  return out;
}

STDMETHODIMP EditStream::ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) {
  if (!lpcbFormat) return AVIERR_BADPARAM;
  // The format in force at lPos is its segment's; outside the stream, the nearest segment's.
  const LONG length = Length();
  SegmentRef seg;
  Bytes format;
  // The offset within the segment carries over to the source: for a segment at 100 that starts at
  // source sample 40, position 103 reads the format at 43.
  if (length > 0 && SegmentAt(std::clamp<LONG>(lPos, 0, length - 1), seg)) {
    if (!ReadWholeFormat(seg.source, seg.sourceStart + (std::clamp<LONG>(lPos, 0, length - 1) - seg.start), format))
      return AVIERR_NODATA;
  } else {
    // An empty stream has no segment to ask, so the stream's own format is used; it is empty too
    // until a first paste gives the stream a type.
    format = format_;
  }
  if (format.empty()) return AVIERR_NODATA;
  // A null buffer asks only for the size.
  if (!lpFormat) {
    *lpcbFormat = static_cast<LONG>(format.size());
    return AVIERR_OK;
  }
  // A short buffer gets as many bytes as fit and the call still succeeds, with the copied count in
  // *lpcbFormat.
  LONG n = std::clamp<LONG>(*lpcbFormat, 0, static_cast<LONG>(format.size()));
  std::memcpy(lpFormat, format.data(), static_cast<size_t>(n));
  *lpcbFormat = n;
  return AVIERR_OK;
}

STDMETHODIMP EditStream::Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                              LONG* plSamples) {
  if (plBytes) *plBytes = 0;
  if (plSamples) *plSamples = 0;
  if (lStart < 0 || cbBuffer < 0) return AVIERR_BADPARAM;
  // Starting at or past the end is a successful read of nothing, not an error.
  if (lStart >= Length() || lSamples == 0) return AVIERR_OK;
  if (lSamples < 0 && lSamples != AVISTREAMREAD_CONVENIENT) return AVIERR_BADPARAM;
  // Only audio with a fixed sample size is joined across segments; CheckPaste keeps the audio
  // formats compatible for this.
  const bool joined = info_.fccType == streamtypeAUDIO && info_.dwSampleSize > 0;
  LONG left = lSamples == AVISTREAMREAD_CONVENIENT ? Length() - lStart : std::min(lSamples, Length() - lStart);
  LONG pos = lStart, bytes = 0, samples = 0;
  auto* out = static_cast<uint8_t*>(lpBuffer);
  // Audio reads run on across segments (their formats agree); other streams read within one.
  do {
    SegmentRef seg;
    if (!SegmentAt(pos, seg)) break;
    // Limits the request to the current segment: with a segment at 100 of length 50, pos 130 and
    // 40 samples left, 20 are asked for here.
    LONG inSegment = std::min(left, seg.start + seg.length - pos);
    LONG gotBytes = 0, gotSamples = 0;
    // Without a buffer the source is given size 0 as well, so the call only measures; FindSample
    // relies on this for sizes.
    HRESULT hr = seg.source->Read(seg.sourceStart + (pos - seg.start), inSegment, out ? out + bytes : nullptr,
                                  out ? cbBuffer - bytes : 0, &gotBytes, &gotSamples);
    if (FAILED(hr)) {
      // A later segment that does not fit must not turn the samples already delivered into a
      // failure.
      if (samples > 0 && hr == AVIERR_BUFFERTOOSMALL) break;  // what fitted so far
      if (plBytes) *plBytes = gotBytes;
      return hr;
    }
    bytes += gotBytes;
    samples += gotSamples;
    pos += gotSamples;
    left -= gotSamples;
    if (gotSamples < inSegment) break;  // the buffer is full, or the source ended early
  } while (joined && left > 0);
  if (plBytes) *plBytes = bytes;
  if (plSamples) *plSamples = samples;
  return AVIERR_OK;
}

STDMETHODIMP EditStream::Write(LONG, LONG, LPVOID, LONG, DWORD, LONG* plSampWritten, LONG* plBytesWritten) {
  if (plSampWritten) *plSampWritten = 0;
  if (plBytesWritten) *plBytesWritten = 0;
  return AVIERR_UNSUPPORTED;
}

// Walks the segments from the start. Forward it stops at the first change at or after lPos,
// backward it keeps the last one at or before it. With formats A, A, B at 0, 10 and 25, lPos 12
// gives 25 forward and 0 backward.
LONG EditStream::FindFormatChange(LONG lPos, bool next) {
  // A format begins at 0 and wherever a segment's format differs from the one before it.
  LONG found = -1;
  Bytes previous, format;
  bool first = true;
  tree_.ForEach([&](const Segment& s, int64_t start) {
    ReadWholeFormat(s.source->Stream(), s.start, format);
    bool change = first || format != previous;
    first = false;
    // The current format becomes the one to compare with, and the old buffer is reused for the
    // next read.
    previous.swap(format);
    if (change) {
      if (next && start >= lPos) {
        found = static_cast<LONG>(start);
        return false;
      }
      if (!next) {
        if (start > lPos) return false;
        found = static_cast<LONG>(start);
      }
    }
    return true;
  });
  return found;
}

STDMETHODIMP_(LONG) EditStream::FindSample(LONG lPos, LONG lFlags) {
  const LONG length = Length();
  bool next = (lFlags & FIND_NEXT) != 0;
  if (lFlags & FIND_FROM_START) {
    lPos = 0;
    next = true;
  }
  LONG found = -1;
  // Only a search that starts beyond the end in its own direction fails here; a backward search
  // from past the end is clamped to the last sample below.
  if (length <= 0 || (next && lPos >= length) || (!next && lPos < 0)) return -1;
  lPos = std::clamp<LONG>(lPos, 0, length - 1);
  if (lFlags & FIND_FORMAT) {
    found = FindFormatChange(lPos, next);
  } else {
    // Each segment is searched in its own source; a key frame of the source that lies outside the
    // segment is not one of this stream's, so the search goes on in the neighbouring segment.
    const LONG type = lFlags & (FIND_KEY | FIND_ANY) ? lFlags & (FIND_KEY | FIND_ANY) : FIND_ANY;
    const LONG dir = next ? FIND_NEXT : FIND_PREV;
    LONG pos = lPos;
    SegmentRef seg;
    // Each miss steps over the whole segment, so the loop ends. For a segment at 100 covering
    // source samples 40 to 59, a backward search from 110 asks the source at 50; a key frame at 35
    // is outside, so the search resumes at 99.
    while (found < 0 && pos >= 0 && pos < length && SegmentAt(pos, seg)) {
      LONG got = seg.source->FindSample(seg.sourceStart + (pos - seg.start), dir | type);
      if (got >= seg.sourceStart && got < seg.sourceStart + seg.length) {
        found = seg.start + (got - seg.sourceStart);
      } else {
        pos = next ? seg.start + seg.length : seg.start - 1;
      }
    }
  }
  if (found < 0) return -1;
  switch (lFlags & FIND_RET) {
    case FIND_POS:
      return found;
    case FIND_LENGTH:
    case FIND_SIZE: {
      LONG bytes = 0;
      // A one-sample read without a buffer yields the sample's size in bytes.
      return SUCCEEDED(Read(found, 1, nullptr, 0, &bytes, nullptr)) ? bytes : -1;
    }
    default:
      return -1;
  }
}

// Trims the request to the stream and writes the result back for the caller: in a stream of 100
// samples, start 90 and length 30 become 90 and 10. A start past the end becomes the end with
// length 0.
HRESULT EditStream::Range(LONG* plStart, LONG* plLength, LONG& start, LONG& length) const {
  if (!plStart || !plLength || *plStart < 0 || *plLength < 0) return AVIERR_BADPARAM;
  start = std::min(*plStart, Length());
  length = std::min(*plLength, Length() - start);
  *plStart = start;
  *plLength = length;
  return AVIERR_OK;
}

STDMETHODIMP EditStream::Cut(LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) {
  if (ppResult) *ppResult = nullptr;
  LONG start, length;
  HRESULT hr = Range(plStart, plLength, start, length);
  if (FAILED(hr)) return hr;
  SegmentTree head, rest, piece, tail;
  // The first split is at start in this stream, the second at length within what remains, leaving
  // head, piece and tail.
  tree_.Split(start, head, rest);
  rest.Split(length, piece, tail);
  if (ppResult) *ppResult = static_cast<IAVIStream*>(Derive(piece));
  // An empty cut still hands out an empty stream when asked, but does not count as an edit.
  if (length > 0) {
    tree_ = SegmentTree::Concat(head, tail);
    ++info_.dwEditCount;
  }
  return AVIERR_OK;
}

STDMETHODIMP EditStream::Copy(LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) {
  if (!ppResult) return AVIERR_BADPARAM;
  *ppResult = nullptr;
  LONG start, length;
  HRESULT hr = Range(plStart, plLength, start, length);
  if (FAILED(hr)) return hr;
  SegmentTree head, rest, piece, tail;
  tree_.Split(start, head, rest);
  rest.Split(length, piece, tail);
  *ppResult = static_cast<IAVIStream*>(Derive(piece));
  return AVIERR_OK;
}

// The parameters are local copies, so the trimmed range is not reported to the caller.
STDMETHODIMP EditStream::Delete(LONG lStart, LONG lSamples) { return Cut(&lStart, &lSamples, nullptr); }

// Video must agree in frame size and audio in its AudioKeyOf value; for other types the stream
// type alone decides. A stream without a type yet accepts everything.
HRESULT EditStream::CheckPaste(const AVISTREAMINFO& si, const Bytes& format) const {
  if (!typed_) return AVIERR_OK;
  if (si.fccType != info_.fccType) return AVIERR_UNSUPPORTED;
  if (info_.fccType == streamtypeVIDEO) {
    if (!SameFrameSize(format, format_)) return AVIERR_UNSUPPORTED;
  } else if (info_.fccType == streamtypeAUDIO) {
    if (format.size() < sizeof(WAVEFORMAT) || format_.size() < sizeof(WAVEFORMAT) ||
        !(AudioKeyOf(format) == AudioKeyOf(format_)))
      return AVIERR_UNSUPPORTED;
  }
  return AVIERR_OK;
}

STDMETHODIMP EditStream::Paste(LONG* plPos, LONG* plLength, PAVISTREAM pstream, LONG lStart, LONG lLength) {
  if (!plPos || !pstream || *plPos < 0) return AVIERR_BADPARAM;
  if (plLength) *plLength = 0;
  AVISTREAMINFO si;
  if (!StreamInfoOf(pstream, si)) return AVIERR_BADHANDLE;
  EditStream* edit = asEditStream(pstream);
  const LONG srcStart = static_cast<LONG>(si.dwStart), srcEnd = srcStart + static_cast<LONG>(si.dwLength);
  // lStart is in the source's own numbering, and -1 as length means up to its end: for a source
  // starting at 5 with 10 samples, lStart 12 and -1 take 3 samples.
  if (lLength < -1 || lStart < srcStart) return AVIERR_BADPARAM;
  lStart = std::min(lStart, srcEnd);
  LONG length = lLength == -1 ? srcEnd - lStart : std::min(lLength, srcEnd - lStart);
  const LONG pos = std::min(*plPos, Length());
  *plPos = pos;
  // Returns before the stream takes on a type, so an empty paste leaves an untyped stream untyped.
  if (length == 0) return AVIERR_OK;
  Bytes format;
  if (!ReadWholeFormat(pstream, lStart, format) && (si.fccType == streamtypeVIDEO || si.fccType == streamtypeAUDIO))
    return AVIERR_BADFORMAT;
  HRESULT hr = CheckPaste(si, format);
  if (FAILED(hr)) return hr;
  // Added in 64 bits because the sum could overflow a LONG, the type in which positions and
  // lengths are reported.
  if (static_cast<int64_t>(Length()) + length > 0x7FFFFFFF) return AVIERR_BADSIZE;

  SegmentTree inserted;
  // The segments of an editable source are taken over directly, so later edits to it do not show
  // here. Pasting a stream into itself works, because the piece is split off before tree_ is
  // replaced.
  if (edit) {
    SegmentTree head, rest, tail;
    edit->tree_.Split(lStart, head, rest);
    rest.Split(length, inserted, tail);
  } else {
    if (FAILED(hr = FlushStream(pstream))) return hr;
    inserted = SegmentTree::Of({std::make_shared<SegmentSource>(pstream), lStart, length});
  }
  // The first paste gives an untyped stream its description and format; later ones keep these and
  // only record that the format varies.
  if (!typed_) {
    info_ = si;
    info_.dwStart = 0;
    info_.dwEditCount = 0;
    format_ = format;
    typed_ = true;
  } else if (format != format_) {
    info_.dwFlags |= AVISTREAMINFO_FORMATCHANGES;
    ++info_.dwFormatChangeCount;
  }
  info_.dwSuggestedBufferSize = std::max(info_.dwSuggestedBufferSize, si.dwSuggestedBufferSize);
  SegmentTree head, tail;
  tree_.Split(pos, head, tail);
  tree_ = SegmentTree::Concat(SegmentTree::Concat(head, inserted), tail);
  ++info_.dwEditCount;
  if (plLength) *plLength = length;
  return AVIERR_OK;
}

STDMETHODIMP EditStream::Clone(PAVISTREAM* ppResult) {
  if (!ppResult) return AVIERR_BADPARAM;
  EditStream* e = Derive(tree_);
  // A clone stands for the same state of editing, so it keeps the count that Derive cleared.
  e->info_.dwEditCount = info_.dwEditCount;
  *ppResult = static_cast<IAVIStream*>(e);
  return AVIERR_OK;
}

STDMETHODIMP EditStream::SetInfo(AVISTREAMINFO* lpInfo, LONG cbInfo) {
  if (!lpInfo) return AVIERR_BADPARAM;
  if (cbInfo != AVISTREAMINFO_PLATFORM_SIZE && cbInfo < static_cast<LONG>(sizeof(AVISTREAMINFO))) return AVIERR_BADSIZE;
  if (!lpInfo->dwScale || !lpInfo->dwRate) return AVIERR_BADPARAM;
  // An unterminated name is refused before any field changes, so a failed call leaves info_
  // untouched.
  if (strnlen(lpInfo->szName, sizeof lpInfo->szName) == sizeof lpInfo->szName) return AVIERR_BADSIZE;
  // Only the descriptive fields are taken; type, length, sample size and flags in lpInfo are
  // ignored.
  info_.wPriority = lpInfo->wPriority;
  info_.wLanguage = lpInfo->wLanguage;
  info_.dwScale = lpInfo->dwScale;
  info_.dwRate = lpInfo->dwRate;
  info_.dwQuality = lpInfo->dwQuality;
  info_.rcFrame = lpInfo->rcFrame;
  std::memcpy(info_.szName, lpInfo->szName, sizeof info_.szName);
  ++info_.dwEditCount;
  return AVIERR_OK;
}

HRESULT EditStream::SetName(LPCSTR name) {
  if (!name) return AVIERR_BADPARAM;
  size_t n = strnlen(name, sizeof info_.szName);
  if (n == sizeof info_.szName) return AVIERR_BADSIZE;  // never cut short
  // n + 1 includes the terminator, which the check above guarantees lies within the field's size.
  std::memcpy(info_.szName, name, n + 1);
  ++info_.dwEditCount;
  return AVIERR_OK;
}

}  // namespace kv::avi
