// The stream functions that forward to IAVIStream, and the time conversions.
#include <algorithm>

#include "platform/avifile/avifile.h"
#include "platform/avifile/stream_util.h"

namespace {

// a * b / c for non-negative values, rounded down or up.
int64_t mulDiv(int64_t a, int64_t b, int64_t c, bool up) {
  // The product is formed in 128 bits, since a position of up to 33 bits times a scale times 1000
  // can pass 64 bits. The divisor must not be zero; both callers test the rate and scale first.
  __int128 p = static_cast<__int128>(a) * b;
  // Adding c - 1 before the division rounds up: 1 * 1000 / 15 gives 1014 / 15 = 67 rounded up and
  // 66 rounded down.
  return static_cast<int64_t>(up ? (p + c - 1) / c : p / c);
}

}  // namespace

ULONG AVIStreamAddRef(PAVISTREAM pavi) { return pavi ? pavi->AddRef() : 0; }
ULONG AVIStreamRelease(PAVISTREAM pavi) { return pavi ? pavi->Release() : 0; }

HRESULT AVIStreamInfo(PAVISTREAM pavi, AVISTREAMINFO* psi, LONG lSize) {
  return pavi ? pavi->Info(psi, lSize) : AVIERR_BADHANDLE;
}

LONG AVIStreamFindSample(PAVISTREAM pavi, LONG lPos, LONG lFlags) { return pavi ? pavi->FindSample(lPos, lFlags) : -1; }

HRESULT AVIStreamReadFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) {
  return pavi ? pavi->ReadFormat(lPos, lpFormat, lpcbFormat) : AVIERR_BADHANDLE;
}

HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG cbFormat) {
  return pavi ? pavi->SetFormat(lPos, lpFormat, cbFormat) : AVIERR_BADHANDLE;
}

HRESULT AVIStreamReadData(PAVISTREAM pavi, DWORD fcc, LPVOID lp, LONG* lpcb) {
  return pavi ? pavi->ReadData(fcc, lp, lpcb) : AVIERR_BADHANDLE;
}

HRESULT AVIStreamWriteData(PAVISTREAM pavi, DWORD fcc, LPVOID lp, LONG cb) {
  return pavi ? pavi->WriteData(fcc, lp, cb) : AVIERR_BADHANDLE;
}

HRESULT AVIStreamRead(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                      LONG* plSamples) {
  // The counts are cleared here because no stream is there to do it, so a caller that looks at
  // them without testing the result sees nothing read.
  if (!pavi) {
    if (plBytes) *plBytes = 0;
    if (plSamples) *plSamples = 0;
    return AVIERR_BADHANDLE;
  }
  return pavi->Read(lStart, lSamples, lpBuffer, cbBuffer, plBytes, plSamples);
}

HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags,
                       LONG* plSampWritten, LONG* plBytesWritten) {
  if (!pavi) return AVIERR_BADHANDLE;
  return pavi->Write(lStart, lSamples, lpBuffer, cbBuffer, dwFlags, plSampWritten, plBytesWritten);
}

LONG AVIStreamStart(PAVISTREAM pavi) {
  AVISTREAMINFO si;
  // A null stream and a failing Info both end up as -1, as StreamInfoOf tests the pointer itself.
  return kv::avi::StreamInfoOf(pavi, si) ? static_cast<LONG>(si.dwStart) : -1;
}

LONG AVIStreamLength(PAVISTREAM pavi) {
  AVISTREAMINFO si;
  return kv::avi::StreamInfoOf(pavi, si) ? static_cast<LONG>(si.dwLength) : -1;
}

LONG AVIStreamSampleToTime(PAVISTREAM pavi, LONG lSample) {
  AVISTREAMINFO si;
  if (!kv::avi::StreamInfoOf(pavi, si) || !si.dwScale || !si.dwRate) return -1;
  // The end position, one past the last sample, is allowed, so the length converts to a duration.
  // The sum is made in 64 bits so that it can't wrap.
  int64_t s = std::clamp<int64_t>(lSample, si.dwStart, int64_t{si.dwStart} + si.dwLength);
  // Frames under a millisecond long round down; longer ones up, so that the time maps back.
  bool up = si.dwRate / si.dwScale < 1000;
  // At 15 frames a second (scale 1, rate 15) sample 1 becomes 67 ms, and 67 * 15 / 1000 gives
  // sample 1 again; 66 ms would give sample 0.
  int64_t ms = mulDiv(s, int64_t{si.dwScale} * 1000, si.dwRate, up);
  // A time too large for LONG is capped, as a wrapped negative value could be taken for the -1 of
  // an error.
  return static_cast<LONG>(std::min<int64_t>(ms, 0x7FFFFFFF));
}

LONG AVIStreamTimeToSample(PAVISTREAM pavi, LONG lTime) {
  AVISTREAMINFO si;
  if (!kv::avi::StreamInfoOf(pavi, si) || !si.dwScale || !si.dwRate) return -1;
  // A negative time counts as 0, and the clamp below then lifts it to dwStart if the stream starts
  // later.
  int64_t s = lTime < 0 ? 0 : mulDiv(lTime, si.dwRate, int64_t{si.dwScale} * 1000, false);
  return static_cast<LONG>(std::clamp<int64_t>(s, si.dwStart, int64_t{si.dwStart} + si.dwLength));
}

HRESULT AVIStreamOpenFromFile(PAVISTREAM* ppavi, LPCSTR szFile, DWORD fccType, LONG lParam, UINT mode,
                              LPCLSID pclsidHandler) {
  if (!ppavi) return AVIERR_BADPARAM;
  *ppavi = nullptr;
  PAVIFILE file = nullptr;
  HRESULT hr = AVIFileOpen(&file, szFile, mode, pclsidHandler);
  if (FAILED(hr)) return hr;
  // The file reference is needed just for this call, so it is dropped whether or not a stream was
  // found.
  hr = file->GetStream(ppavi, fccType, lParam);
  file->Release();  // the stream keeps its file
  return hr;
}

HRESULT AVIStreamBeginStreaming(PAVISTREAM pavi, LONG lStart, LONG lEnd, LONG lRate) {
  if (!pavi) return AVIERR_BADHANDLE;
  PAVISTREAMING streaming = nullptr;
  // Streaming is an optional hint: a stream without IAVIStreaming counts as a success. The
  // reference that QueryInterface hands out is given back after the call.
  if (FAILED(pavi->QueryInterface(IID_IAVIStreaming, reinterpret_cast<LPVOID*>(&streaming)))) return AVIERR_OK;
  HRESULT hr = streaming->Begin(lStart, lEnd, lRate);
  streaming->Release();
  return hr;
}

HRESULT AVIStreamEndStreaming(PAVISTREAM pavi) {
  if (!pavi) return AVIERR_BADHANDLE;
  PAVISTREAMING streaming = nullptr;
  // As in AVIStreamBeginStreaming, a stream without the interface has nothing to end.
  if (FAILED(pavi->QueryInterface(IID_IAVIStreaming, reinterpret_cast<LPVOID*>(&streaming)))) return AVIERR_OK;
  HRESULT hr = streaming->End();
  streaming->Release();
  return hr;
}
