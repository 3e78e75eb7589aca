/*
 * Draws and edits a video stream through the AVIFile functions and the engine's draw binder.
 * Single frames and thumbnails both end in DrawFrameAt, which picks the compressed or the
 * decompressed route and hands the bits to DrawDIB. The thumbnail strip opens one drawing handle,
 * gives it a palette and passes it down, while DrawFrame passes none and lets DrawDIB open its
 * own. Paste works on the stream in steps between SaveUndo and RestoreUndo, with frame positions
 * counted in units of m_SampleTime.
 */
#include "engine/CMVideoStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/CMEngine.h"
#include "engine/CMFrameProcessor.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/misc.h"
#include "platform/user/user.h"
#include "streamhelp/muldiv.h"

namespace {

constexpr DWORD kKeyFrameEvery = 7;
constexpr DWORD kBytesPerSecond = 153000;
// The flags make the key frame interval and the data rate of the save options count; without them
// those two fields would be ignored.
constexpr DWORD kSaveFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE | AVICOMPRESSF_VALID;
constexpr LONG kStampRate = 30;

// Frees its block on every way out of DrawFrameAt, including the early error returns.
struct GlobalBlock {
  LPVOID p = nullptr;
  ~GlobalBlock() {
    if (p) GlobalFreePtr(p);
  }
};

// Clears the pointer too, so a second call does nothing.
void Release(PAVISTREAM& p) {
  if (p) AVIStreamRelease(p);
  p = nullptr;
}

}  // namespace

// Called here because a virtual call made in the base constructor would not reach this class's
// override.
CMVideoStream::CMVideoStream(LPCSTR lpszFileName, LONG lParam) : CMStream(lpszFileName, streamtypeVIDEO, lParam) {
  InitSaveOptions();
}

CMVideoStream::CMVideoStream(PAVISTREAM pStream) : CMStream(pStream) {
  // A stream of another type is closed again; the save options still get their defaults.
  if (m_bOpen && m_Info.fccType != streamtypeVIDEO) Close();
  InitSaveOptions();
}

CMVideoStream::~CMVideoStream() {
  DeleteOwnPalette();
  DeleteThumbnails();
}

// The array holds bare pointers and RemoveAll deletes none of them, so the bitmaps go first.
void CMVideoStream::DeleteThumbnails() {
  for (int i = 0; i < m_Thumbnails.GetSize(); ++i) delete ThumbnailAt(i);
  m_Thumbnails.RemoveAll();
}

void CMVideoStream::DeleteOwnPalette() {
  delete m_pOwnPalette;
  m_pOwnPalette = nullptr;
}

// The defaults are written before the open check, so the options are usable even when this returns
// CLIPERR_NOSTREAM. Only an open stream replaces the default quality with its own.
int CMVideoStream::InitSaveOptions() {
  m_SaveOptions.fccType = streamtypeVIDEO;
  m_SaveOptions.fccHandler = 0;
  m_SaveOptions.dwKeyFrameEvery = kKeyFrameEvery;
  m_SaveOptions.dwQuality = static_cast<DWORD>(-1);  // the compressor's default
  m_SaveOptions.dwBytesPerSecond = kBytesPerSecond;
  m_SaveOptions.dwFlags = kSaveFlags;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  m_SaveOptions.dwQuality = m_Info.dwQuality;
  return CLIPERR_OK;
}

int CMVideoStream::ConvertStream(PAVISTREAM pSource, PAVISTREAM* ppOut) {
  // The output is cleared before any work, so the caller can pass it to Release after a failure.
  if (!ppOut) return CLIPERR_STREAMFAIL;
  *ppOut = nullptr;
  CMFrameProcessor processor;
  switch (processor.ConvertStream(ppOut, pSource, m_pCurrent)) {
    case CMFrameProcessor::kOk:
      return CLIPERR_OK;
    case CMFrameProcessor::kSizeDiffers:
      return CLIPERR_SIZEMISMATCH;
    case CMFrameProcessor::kNoTempFile:
      return CLIPERR_TEMPFILE;
    default:
      return CLIPERR_STREAMFAIL;
  }
}

// Compares what follows the BITMAPINFOHEADER, for palette video the colour table. When either
// format has nothing after the header the answer is FALSE, and other differences are left for
// PasteStream to refuse.
BOOL CMVideoStream::FormatDiffers(PAVISTREAM pSource) {
  LONG lSource = 0, lOwn = 0;
  LPBITMAPINFOHEADER source = CMFrameProcessor::GetFrameFormat(pSource, &lSource);
  LPBITMAPINFOHEADER own = CMFrameProcessor::GetFrameFormat(m_pCurrent, &lOwn);
  const LONG kHeader = static_cast<LONG>(sizeof(BITMAPINFOHEADER));
  BOOL bDiffers = FALSE;
  // Unequal lengths settle it before memcmp, which may therefore read lOwn - kHeader bytes from
  // both blocks.
  if (source && own && lSource > kHeader && lOwn > kHeader)
    bDiffers = lSource != lOwn ||
               std::memcmp(reinterpret_cast<BYTE*>(source) + kHeader, reinterpret_cast<BYTE*>(own) + kHeader,
                           static_cast<size_t>(lOwn - kHeader)) != 0;
  CMFrameProcessor::FreeFormat(source);
  CMFrameProcessor::FreeFormat(own);
  return bDiffers;
}

int CMVideoStream::Paste(const CMTimeValue* pPosition, const CMTimeValue* pLength) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pPosition || CheckRange(pPosition, pLength) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  // Nothing may change the stream before this succeeds, since every failure below relies on
  // RestoreUndo.
  if (SaveUndo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  int result = CLIPERR_OK;
  // With a length, the range is cut before the paste, so the clipboard replaces it. The cut piece
  // is not needed and is released at once.
  if (pLength) {
    PAVISTREAM pPiece = nullptr;
    result = CutCopy(pPosition, pLength, &pPiece, TRUE) == CLIPERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
    Release(pPiece);
  }
  const LONG lPos = *pPosition / m_SampleTime;
  PAVIFILE pClipboard = nullptr;
  PAVISTREAM pSource = nullptr;
  if (result == CLIPERR_OK && (AVIGetFromClipboard(&pClipboard) != AVIERR_OK || !pClipboard))
    result = CLIPERR_STREAMFAIL;
  if (result == CLIPERR_OK && AVIFileGetStream(pClipboard, &pSource, streamtypeVIDEO, 0) == AVIERR_OK && pSource) {
    // A palette difference goes straight to conversion; otherwise the source is tried as it is,
    // and converted only if that paste fails. A converted stream gets one attempt.
    if (FormatDiffers(pSource) || PasteStream(lPos, pSource) != AVIERR_OK) {
      PAVISTREAM pConverted = nullptr;
      result = ConvertStream(pSource, &pConverted);
      if (result == CLIPERR_OK && PasteStream(lPos, pConverted) != AVIERR_OK) result = CLIPERR_STREAMFAIL;
      Release(pConverted);
    }
  }
  Release(pSource);
  if (pClipboard) AVIFileRelease(pClipboard);
  if (result != CLIPERR_OK) {
    RestoreUndo();
    return result;
  }
  return RefreshInfo() == CLIPERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
}

CPalette* CMVideoStream::GetPalette() const { return m_pOwnPalette ? m_pOwnPalette : theEngine.GetPalette(); }

// Makes enough cells to fill the screen width, so one cache serves narrower strips as well: a 1024
// pixel screen with 100 pixel cells needs 11. The caller must pass a cell at least one pixel wide.
int CMVideoStream::BuildThumbnails(CDC* pDC, LPRECT lprcCell, HDRAWDIB hdd) {
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return CLIPERR_STREAMFAIL;
  const int cx = lprcCell->right - lprcCell->left, cy = lprcCell->bottom - lprcCell->top;
  const int count = std::max(1, (GetSystemMetrics(SM_CXSCREEN) + cx - 1) / cx);
  int result = CLIPERR_OK;
  CBitmap* pOld = nullptr;
  for (int i = 0; i < count && result == CLIPERR_OK; ++i) {
    auto bitmap = std::unique_ptr<CBitmap>(new (std::nothrow) CBitmap);
    if (!bitmap || !bitmap->CreateCompatibleBitmap(pDC, cx, cy)) {
      result = CLIPERR_STREAMFAIL;
      break;
    }
    // The unique_ptr lets go only after Add has stored the pointer, so a throwing Add does not
    // leak the bitmap. From then on the array owns it.
    m_Thumbnails.Add(bitmap.get());
    CBitmap* pBitmap = bitmap.release();
    CBitmap* pPrev = dcMem.SelectObject(pBitmap);
    // Only the first SelectObject returns the DC's original bitmap. It is put back at the end,
    // because a bitmap still selected here could not be selected into another DC.
    if (!pOld) pOld = pPrev;
    // Spreads the cells evenly from the first frame to the last: cell 5 of 11 in a stream of 301
    // frames shows frame 5 * 300 / 10 = 150. A single cell shows frame 0, which avoids dividing by
    // zero.
    const LONG frame = count > 1 ? MULDIV32(i, static_cast<LONG>(m_Info.dwLength) - 1, count - 1) : 0;
    RECT rc{0, 0, cx, cy};
    result = DrawFrameAt(&dcMem, &rc, frame, hdd, nullptr);
  }
  if (pOld) dcMem.SelectObject(pOld);
  return result == CLIPERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
}

int CMVideoStream::DrawThumbnails(CDC* pDC, LPRECT lprc, HDRAWDIB hdd) {
  const int w = m_Info.rcFrame.right - m_Info.rcFrame.left, h = m_Info.rcFrame.bottom - m_Info.rcFrame.top;
  if (w == 0 || h == 0) return CLIPERR_STREAMFAIL;
  const int height = lprc->bottom - lprc->top;
  // The cell keeps the frame's proportions: 320 by 240 at a height of 60 gives a width of 80. The
  // minimum of 1 protects the division below, which rounds up to count a partial last cell.
  const int cell = std::max(1, MulDiv(w, height, h));
  const int cells = (lprc->right - lprc->left + cell - 1) / cell;
  RECT first{lprc->left, lprc->top, lprc->left + cell, lprc->bottom};
  if (m_Thumbnails.GetSize() == 0 && BuildThumbnails(pDC, &first, hdd) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  const int n = m_Thumbnails.GetSize();
  if (n == 0) return CLIPERR_STREAMFAIL;
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return CLIPERR_STREAMFAIL;
  CBitmap* pOld = dcMem.SelectObject(ThumbnailAt(0));
  pDC->BitBlt(first.left, first.top, cell, height, &dcMem, 0, 0, SRCCOPY);
  // Steps through the cache so that the strip spans the whole clip. With 11 thumbnails and 7 cells
  // the step is 10 / 6, about 1.67, so cells 1 and 2 take thumbnails 1 and 3. With more cells than
  // thumbnails, some repeat.
  const float step = cells > 1 ? static_cast<float>(n - 1) / static_cast<float>(cells - 1) : 0.0f;
  float acc = 0.0f;
  int x = first.left;
  for (int i = 1; i < cells; ++i) {
    acc += step;
    x += cell;
    // The minimum keeps float rounding in the running sum from passing the last thumbnail.
    const int k = std::min(n - 1, static_cast<int>(acc));
    dcMem.SelectObject(ThumbnailAt(k));
    pDC->BitBlt(x, first.top, cell, height, &dcMem, 0, 0, SRCCOPY);
  }
  dcMem.SelectObject(pOld);
  return CLIPERR_OK;
}

// With a drawing handle, frame 0 is drawn small and the handle is then asked for its palette;
// without one, the system palette is copied. Anything but a full 256 entries gives null. The
// caller owns the result.
CPalette* CMVideoStream::CreatePalette(CDC* pDC, HDRAWDIB hdd) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  if (!pBinder) return nullptr;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 256;
  if (hdd) {
    PGETFRAME pg = AVIStreamGetFrameOpen(m_pCurrent, nullptr);
    if (!pg) return nullptr;
    if (auto* lpbi = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(pg, 0))) {
      RECT rc{0, 0, 20, 20};
      // The pixels follow the header and its colour table of 4 bytes per entry; with a 40 byte
      // header and 256 colours they start at byte 1064.
      LPVOID bits = reinterpret_cast<BYTE*>(lpbi) + lpbi->biSize + CMFrameProcessor::ColorCount(lpbi) * 4;
      pBinder->DrawDIB(pDC, &rc, lpbi, hdd, bits, nullptr);
    }
    // The frame's memory belongs to the get-frame object, so it is closed only after the drawing.
    AVIStreamGetFrameClose(pg);
    HPALETTE hpal = nullptr;
    if (pBinder->GetPalette(hdd, &hpal) != DRAWERR_OK || !hpal ||
        GetPaletteEntries(hpal, 0, 256, pal->palPalEntry) != 256)
      return nullptr;
  } else if (GetSystemPaletteEntries(pDC->GetSafeHdc(), 0, 256, pal->palPalEntry) != 256) {
    return nullptr;
  }
  auto palette = std::unique_ptr<CPalette>(new (std::nothrow) CPalette);
  if (!palette || !palette->CreatePalette(pal)) return nullptr;
  return palette.release();
}

int CMVideoStream::DrawThumbnailStrip(CDC* pDC, LPRECT lprc, BOOL bRebuild) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  if (!pBinder) return CLIPERR_OK;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pDC || !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return CLIPERR_STREAMFAIL;
  // The old palette is dropped on each call, and a new one is made below only if the engine has
  // none.
  DeleteOwnPalette();
  if (bRebuild) DeleteThumbnails();
  HDRAWDIB hdd = nullptr;
  if (pBinder->BeginDraw(&hdd) != DRAWERR_OK || !hdd) return CLIPERR_STREAMFAIL;
  CPalette* pEnginePalette = theEngine.GetPalette();
  HPALETTE hpal = pEnginePalette ? static_cast<HPALETTE>(*pEnginePalette) : nullptr;
  if (!hpal && (m_pOwnPalette = CreatePalette(pDC, hdd))) hpal = *m_pOwnPalette;
  int result = CLIPERR_OK;
  if (hpal && pBinder->SetPalette(hdd, hpal) != DRAWERR_OK) result = CLIPERR_STREAMFAIL;
  if (result == CLIPERR_OK && DrawThumbnails(pDC, lprc, hdd) != CLIPERR_OK) result = CLIPERR_STREAMFAIL;
  // The handle lets go of the own palette before it is closed; the palette itself stays for
  // GetPalette.
  if (m_pOwnPalette) pBinder->SetPalette(hdd, nullptr);
  pBinder->EndDraw(hdd);
  return result;
}

// Needs a draw binder, which DrawFrameAt has checked. A handle from the caller is used with the
// palette it already has and stays open; one opened here gets GetPalette's palette and is closed
// again.
int CMVideoStream::DrawDIB(CDC* pDC, LPRECT lprcDst, LPBITMAPINFOHEADER lpbi, LPVOID lpBits, HDRAWDIB hdd,
                           LPRECT lprcSrc) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  HDRAWDIB hOwn = nullptr;
  if (!hdd) {
    if (pBinder->BeginDraw(&hOwn) != DRAWERR_OK || !hOwn) return CLIPERR_STREAMFAIL;
    if (CPalette* pPalette = GetPalette()) pBinder->SetPalette(hOwn, *pPalette);
    hdd = hOwn;
  }
  const DRAWERR err = pBinder->DrawDIB(pDC, lprcDst, lpbi, hdd, lpBits, lprcSrc);
  if (hOwn) {
    pBinder->SetPalette(hOwn, nullptr);
    pBinder->EndDraw(hOwn);
  }
  return err == DRAWERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
}

int CMVideoStream::DrawFrameAt(CDC* pDC, LPRECT lprcDst, LONG n, HDRAWDIB hdd, LPRECT lprcSrc) {
  if (!theEngine.GetDrawBinder()) return CLIPERR_OK;
  if (!m_pCurrent) return CLIPERR_NOSTREAM;
  LONG lBytes = 0;
  // The search for a key frame at or before n returns n only when n is one itself. The read
  // without a buffer just asks for the size; an empty sample takes the decompressing route below.
  if (AVIStreamFindSample(m_pCurrent, n, FIND_PREV | FIND_KEY) == n &&
      AVIStreamRead(m_pCurrent, n, 1, nullptr, 0, &lBytes, nullptr) == AVIERR_OK && lBytes > 0) {
    // A key frame: the drawing library decompresses it itself.
    LONG lFormat = 0;
    if (AVIStreamReadFormat(m_pCurrent, n, nullptr, &lFormat) != AVIERR_OK ||
        lFormat < static_cast<LONG>(sizeof(BITMAPINFOHEADER)))
      return CLIPERR_STREAMFAIL;
    GlobalBlock format{GlobalAllocPtr(GHND, static_cast<DWORD>(lFormat))};
    GlobalBlock data{GlobalAllocPtr(GHND, static_cast<DWORD>(lBytes))};
    if (!format.p || !data.p || AVIStreamReadFormat(m_pCurrent, n, format.p, &lFormat) != AVIERR_OK ||
        AVIStreamRead(m_pCurrent, n, 1, data.p, lBytes, &lBytes, nullptr) != AVIERR_OK)
      return CLIPERR_STREAMFAIL;
    auto* lpbi = static_cast<LPBITMAPINFOHEADER>(format.p);
    // The stream format need not give this frame's size, so the header is set to the compressed
    // bytes actually read.
    lpbi->biSizeImage = static_cast<DWORD>(lBytes);
    return DrawDIB(pDC, lprcDst, lpbi, data.p, hdd, lprcSrc);
  }
  // Other frames depend on earlier ones, so AVIFile decompresses them. If it offers no
  // decompressor, nothing is drawn and the result is still CLIPERR_OK.
  PGETFRAME pg = AVIStreamGetFrameOpen(m_pCurrent, nullptr);
  if (!pg) return CLIPERR_OK;
  int result = CLIPERR_OK;
  if (auto* lpbi = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(pg, n))) {
    LPVOID bits = reinterpret_cast<BYTE*>(lpbi) + lpbi->biSize + CMFrameProcessor::ColorCount(lpbi) * 4;
    result = DrawDIB(pDC, lprcDst, lpbi, bits, hdd, lprcSrc);
  }
  AVIStreamGetFrameClose(pg);
  return result;
}

int CMVideoStream::DrawFrame(CDC* pDC, LPRECT lprcDst, const CMTimeValue* pTime, LPRECT lprcSrc) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pDC || !lprcDst || !pTime || CheckRange(pTime, nullptr) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  const LONG n = *pTime / m_SampleTime;
  const int result = DrawFrameAt(pDC, lprcDst, n, nullptr, lprcSrc);
  if (m_bShowTime) {
    CMTimeValue stamp(*pTime);
    // Changes only how the fraction is counted, not the time: 1.5 s is stamped "<1 : 15>" whatever
    // the stream's own rate.
    stamp.SetRate(kStampRate);
    CString text;
    stamp.Format(text);
    pDC->DrawText(text, -1, lprcDst, DT_CENTER);
  }
  if (m_bShowFrameNumber) {
    // Twelve characters hold the longest LONG, "-2147483648", and its terminator.
    char number[12];
    _ltoa(n, number, 10);
    // DT_BOTTOM takes effect only together with DT_SINGLELINE.
    pDC->DrawText(number, -1, lprcDst, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  }
  return result;
}
