/*
 * Holds the audio side of a stream: the format to save it in, conversion of another stream to its
 * format, waveform drawing, and effects run over a range. Both constructors end in
 * InitSaveOptions, which copies the current stream's format into m_SaveOptions, and IsStereo
 * answers from that copy. DrawWaveform and ApplyEffect turn times into samples through
 * FirstAndCount. The draw binder and the effect host belong to theEngine and may be absent; those
 * two methods then return CLIPERR_OK with nothing done.
 */
#include "engine/CMAudioStream.h"

#include <memory>
#include <new>

#include "engine/CMEngine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/mmtypes.h"
#include "platform/user/user.h"
#include "streamhelp/streamconvert.h"

namespace {

constexpr DWORD kInterleaveEvery = 5;
constexpr LONG kConvertBuffer = 32768;
constexpr DWORD kEffectBufferMax = 262144;
constexpr DWORD kEffectBufferMin = 32768;

// A global block freed when it leaves scope.
struct GlobalBlock {
  LPVOID p = nullptr;
  ~GlobalBlock() {
    if (p) GlobalFreePtr(p);
  }
};

}  // namespace

CMAudioStream::CMAudioStream(LPCSTR lpszFileName, LONG lParam) : CMStream(lpszFileName, streamtypeAUDIO, lParam) {
  InitSaveOptions();
}

CMAudioStream::CMAudioStream(PAVISTREAM pStream) : CMStream(pStream) {
  // The base class accepted the stream whatever its type; one that is not audio is closed before
  // its format could be taken as a save format.
  if (m_bOpen && m_Info.fccType != streamtypeAUDIO) Close();
  InitSaveOptions();
}

CMAudioStream::~CMAudioStream() {
  delete m_pWaveform;
  FreeSaveFormat();
}

// The pointer and the size are cleared together, so a second call frees nothing and IsStereo finds
// no stale format.
void CMAudioStream::FreeSaveFormat() {
  if (m_SaveOptions.lpFormat) GlobalFreePtr(m_SaveOptions.lpFormat);
  m_SaveOptions.lpFormat = nullptr;
  m_SaveOptions.cbFormat = 0;
}

int CMAudioStream::InitSaveOptions() {
  m_SaveOptions.fccType = streamtypeAUDIO;
  m_SaveOptions.dwInterleaveEvery = kInterleaveEvery;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  LONG lSize = 0;
  // The first read passes no buffer and only asks for the format's size; the second fills a block
  // of that size.
  if (AVIStreamReadFormat(m_pCurrent, AVIStreamStart(m_pCurrent), nullptr, &lSize) != AVIERR_OK || lSize <= 0)
    return CLIPERR_STREAMFAIL;
  LPVOID lpFormat = GlobalAllocPtr(GHND, static_cast<DWORD>(lSize));
  if (!lpFormat) return CLIPERR_STREAMFAIL;
  if (AVIStreamReadFormat(m_pCurrent, AVIStreamStart(m_pCurrent), lpFormat, &lSize) != AVIERR_OK) {
    GlobalFreePtr(lpFormat);
    return CLIPERR_STREAMFAIL;
  }
  // The old format goes only once the new one has been read in full, so a failed read leaves the
  // earlier save format in place.
  FreeSaveFormat();
  m_SaveOptions.lpFormat = lpFormat;
  m_SaveOptions.cbFormat = static_cast<DWORD>(lSize);
  m_SaveOptions.dwFlags |= AVICOMPRESSF_VALID;
  return CLIPERR_OK;
}

// Converts pSource whole into the format of the current stream. On success the caller owns the
// stream in *ppOut; on failure *ppOut is null whenever ppOut itself was given.
int CMAudioStream::ConvertStream(PAVISTREAM pSource, PAVISTREAM* ppOut) {
  if (!ppOut) return CLIPERR_STREAMFAIL;
  *ppOut = nullptr;
  if (!m_pCurrent || !pSource) return CLIPERR_STREAMFAIL;
  const LONG lStart = AVIStreamStart(m_pCurrent);
  LONG lSize = 0;
  if (AVIStreamReadFormat(m_pCurrent, lStart, nullptr, &lSize) != AVIERR_OK ||
      lSize < static_cast<LONG>(sizeof(PCMWAVEFORMAT)))
    return CLIPERR_STREAMFAIL;
  // Room for a full WAVEFORMATEX even when the stream's format stops at PCMWAVEFORMAT.
  GlobalBlock format{GlobalAllocPtr(GPTR, static_cast<DWORD>(lSize) + sizeof(WAVEFORMATEX))};
  // GPTR zeroes the block, so after a 16-byte PCMWAVEFORMAT the cbSize field of the WAVEFORMATEX
  // reads 0.
  if (!format.p || AVIStreamReadFormat(m_pCurrent, lStart, format.p, &lSize) != AVIERR_OK) return CLIPERR_STREAMFAIL;
  GlobalBlock buffer{GlobalAllocPtr(GMEM_FIXED, kConvertBuffer)};
  if (!buffer.p) return CLIPERR_STREAMFAIL;
  if (_STREAMCONVERT(pSource, 0, -1, static_cast<LPWAVEFORMATEX>(format.p), ppOut, buffer.p, kConvertBuffer, nullptr, 0,
                     0) != EFFERR_OK ||
      !*ppOut) {
    // A conversion that fails may already have made its output stream, which is released here so
    // that the caller never receives it.
    if (*ppOut) AVIStreamRelease(*ppOut);
    *ppOut = nullptr;
    return CLIPERR_STREAMFAIL;
  }
  return CLIPERR_OK;
}

// Divides times by m_SampleTime to get samples. No start means sample 0, and no length means the
// rest of the stream: with 1000 samples and a start at 200 the count is 800. On failure the two
// outputs are not written.
int CMAudioStream::FirstAndCount(const CMTimeValue* pStart, const CMTimeValue* pLength, LONG* plFirst,
                                 LONG* plCount) const {
  LONG lFirst = 0;
  if (pStart) {
    if (CheckRange(pStart, pLength) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
    lFirst = *pStart / m_SampleTime;
  }
  *plFirst = lFirst;
  *plCount = pLength ? *pLength / m_SampleTime : static_cast<LONG>(m_Info.dwLength) - lFirst;
  return CLIPERR_OK;
}

int CMAudioStream::DrawWaveform(CDC* pDC, LPRECT lprc, BOOL bQuick, const CMTimeValue* pStart,
                                const CMTimeValue* pLength) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  if (!pBinder) return CLIPERR_OK;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pDC || !lprc) return CLIPERR_STREAMFAIL;
  LONG lFirst = 0, lCount = 0;
  if (FirstAndCount(pStart, pLength, &lFirst, &lCount) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  DRAWERR err = bQuick ? pBinder->QuickDrawWave(pDC, lprc, m_pCurrent, lFirst, lCount, TRUE, TRUE, FALSE)
                       : pBinder->DrawWave(pDC, lprc, m_pCurrent, lFirst, lCount, TRUE, TRUE, FALSE);
  return err == DRAWERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
}

// Draws the whole stream once into a bitmap as wide as the screen and as high as lprc, for
// DrawWaveformStrip to scale at each paint. Without a draw binder it returns CLIPERR_OK and leaves
// m_pWaveform as it was.
int CMAudioStream::BuildWaveformBitmap(CDC* pDC, LPRECT lprc) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  if (!pBinder) return CLIPERR_OK;
  delete m_pWaveform;
  m_pWaveform = nullptr;
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return CLIPERR_STREAMFAIL;
  m_rcWaveform = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), lprc->bottom - lprc->top};
  m_pWaveform = new (std::nothrow) CBitmap;
  if (!m_pWaveform) return CLIPERR_STREAMFAIL;
  if (!m_pWaveform->CreateCompatibleBitmap(pDC, m_rcWaveform.right, m_rcWaveform.bottom)) {
    delete m_pWaveform;
    m_pWaveform = nullptr;
    return CLIPERR_STREAMFAIL;
  }
  int result = CLIPERR_STREAMFAIL;
  CBitmap* pOld = dcMem.SelectObject(m_pWaveform);
  if (dcMem.PatBlt(0, 0, m_rcWaveform.right, m_rcWaveform.bottom, WHITENESS) &&
      pBinder->QuickDrawWave(&dcMem, &m_rcWaveform, m_pCurrent, 0, static_cast<LONG>(m_Info.dwLength), TRUE, TRUE,
                             FALSE) == DRAWERR_OK)
    result = CLIPERR_OK;
  // The bitmap must be out of the memory DC before that DC is destroyed, since m_pWaveform
  // outlives it and is selected into another DC later.
  dcMem.SelectObject(pOld);
  return result;
}

int CMAudioStream::DrawWaveformStrip(CDC* pDC, LPRECT lprc, BOOL bRebuild) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pDC || !lprc) return CLIPERR_STREAMFAIL;
  if (bRebuild || !m_pWaveform) {
    // The pointer is tested as well because a build without a draw binder reports success but
    // makes no bitmap.
    if (BuildWaveformBitmap(pDC, lprc) != CLIPERR_OK || !m_pWaveform) return CLIPERR_STREAMFAIL;
  }
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return CLIPERR_STREAMFAIL;
  CBitmap* pOld = dcMem.SelectObject(m_pWaveform);
  // The whole bitmap is stretched to the rectangle, so a new width needs no new drawing: a
  // 1024-pixel bitmap in a 512-pixel strip is shown at half width.
  pDC->StretchBlt(lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, &dcMem, 0, 0,
                  m_rcWaveform.right, m_rcWaveform.bottom, SRCCOPY);
  dcMem.SelectObject(pOld);
  return CLIPERR_OK;
}

int CMAudioStream::GetEffectCount() { return theEngine.m_pEffectHost ? theEngine.m_pEffectHost->GetCount() : 0; }

LONG CMAudioStream::GetEffectInfo(int index, EFFECTINFO* pInfo) {
  if (!theEngine.m_pEffectHost || !pInfo) return EFFERR_BADINDEX;
  return theEngine.m_pEffectHost->GetInfo(index, pInfo);
}

// Loads the module, saves the undo state, then runs Prepare and Start on the current stream with
// one work buffer. A failure in the buffer, Prepare or Start goes through RestoreUndo.
int CMAudioStream::ApplyEffect(int index, DWORD dwNotify, WPARAM wParam, const CMTimeValue* pStart,
                               const CMTimeValue* pLength) {
  CMAudioEffectHost* pHost = theEngine.m_pEffectHost;
  if (!pHost) return CLIPERR_OK;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  HWND hwnd = WordToHandle<HWND>(HIWORD(dwNotify));
  if (!IsWindow(hwnd)) {
    hwnd = nullptr;
    // Without a valid window the high word becomes 0 while the message in the low word stays:
    // 0x12340401 becomes 0x00000401.
    dwNotify = static_cast<DWORD>(MAKELONG(LOWORD(dwNotify), 0));
  }
  std::unique_ptr<CMAudioEffect> effect(pHost->LoadEffect(index));
  if (!effect) return CLIPERR_STREAMFAIL;
  LONG lFirst = 0, lCount = 0;
  if (FirstAndCount(pStart, pLength, &lFirst, &lCount) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  // Saved only after the module object and the range are settled, so those failures return before
  // the undo state is touched.
  if (SaveUndo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;

  int result = CLIPERR_OK;
  GlobalBlock buffer;
  DWORD cbBuffer = kEffectBufferMax;
  // Halves the request until an allocation succeeds: 262144, 131072, 65536, then 32768 bytes.
  // cbBuffer keeps the size obtained, which is the upper limit given to Prepare.
  for (; cbBuffer >= kEffectBufferMin; cbBuffer /= 2) {
    buffer.p = GlobalAllocPtr(GMEM_FIXED, cbBuffer);
    if (buffer.p) break;
  }
  if (!buffer.p) {
    result = CLIPERR_BADARG;
  } else {
    LONG lcb = static_cast<LONG>(cbBuffer);
    LONG n = effect->Prepare(m_pCurrent, lFirst, lCount, &lcb, hwnd);
    // The module may only lower the size.
    if (n == 0 && (lcb <= 0 || lcb > static_cast<LONG>(cbBuffer))) lcb = static_cast<LONG>(cbBuffer);
    if (n == 0) n = effect->Start(m_pCurrent, lFirst, lCount, buffer.p, lcb, dwNotify, wParam);
    // Module errors are shifted past CLIPERR_EFFECTBASE to keep them apart from this class's own
    // codes: a module that did not load gives CLIPERR_EFFECTBASE + 3.
    if (n != 0) result = CLIPERR_EFFECTBASE + static_cast<int>(n);
  }
  // Deleting the effect calls its QUIT and frees the module before the stream is restored or its
  // information refreshed.
  effect.reset();
  if (result != CLIPERR_OK) {
    RestoreUndo();
    return result;
  }
  // An effect can change the stream's length, and FirstAndCount relies on the length in m_Info.
  return RefreshInfo() == CLIPERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
}

BOOL CMAudioStream::IsClipboardAudio() {
  PAVIFILE pFile = nullptr;
  if (AVIGetFromClipboard(&pFile) != AVIERR_OK || !pFile) return FALSE;
  PAVISTREAM pStream = nullptr;
  // The answer is stored before the releases below; the stream was opened only to learn whether
  // the clipboard has one.
  BOOL bAudio = AVIFileGetStream(pFile, &pStream, streamtypeAUDIO, 0) == AVIERR_OK && pStream;
  if (pStream) AVIStreamRelease(pStream);
  AVIFileRelease(pFile);
  return bAudio;
}

BOOL CMAudioStream::IsStereo() const {
  // The size test comes before the cast, so nChannels is read only from a format long enough to
  // hold it.
  return m_bOpen && m_SaveOptions.lpFormat && m_SaveOptions.cbFormat >= sizeof(PCMWAVEFORMAT) &&
         static_cast<const WAVEFORMAT*>(m_SaveOptions.lpFormat)->nChannels == 2;
}
