/*
 * Loads two drawing libraries at run time and passes drawing calls on to the entries found in
 * them. The constructor loads each library, binds its entries by name and runs its INIT; the
 * destructor runs QUIT before it unloads. In between, a null function pointer is the sign of a
 * missing library or entry, and each wrapper tests its own pointer before the call. The class also
 * hands out and deletes temporary AVI files, which it recognises by their name pattern.
 */
#include "engine/CMDrawBinder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/tempfile.h"

namespace {

constexpr uintptr_t kLastLoadError = 32;  // LoadLibrary answers 32 or less when it fails

// The library, or null when it did not load. A bare name opens only from the program directory.
HINSTANCE Load(LPCSTR lpszName) {
  HINSTANCE h = LoadLibrary(lpszName);
  return reinterpret_cast<uintptr_t>(h) <= kLastLoadError ? nullptr : h;
}

template <class Fn>
void Bind(HINSTANCE h, LPCSTR lpszName, Fn& pfn) {
  // GetProcAddress answers null for a missing entry, and that null is what the wrappers test.
  pfn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(h, lpszName)));
}

// A null CDC becomes a null DC, which is passed on to the library.
HDC Hdc(const CDC* pDC) { return pDC ? pDC->GetSafeHdc() : nullptr; }

// Creation and cleanup share these two, so the search pattern follows a change of either; the
// pattern adds the leading "~" itself.
constexpr const char* kTempPrefix = "str";
constexpr const char* kTempExtension = ".avi";

}  // namespace

CMDrawBinder::CMDrawBinder() {
  m_hFramePen = Load("FRAMEPEN.DLL");
  if (m_hFramePen) {
    Bind(m_hFramePen, FRAMEPEN_INIT, m_pfnFrameInit);
    Bind(m_hFramePen, FRAMEPEN_QUIT, m_pfnFrameQuit);
    Bind(m_hFramePen, FRAMEPEN_GETCAPS, m_pfnFrameGetCaps);
    Bind(m_hFramePen, FRAMEPEN_BEGINDRAW, m_pfnBeginDraw);
    Bind(m_hFramePen, FRAMEPEN_ENDDRAW, m_pfnEndDraw);
    Bind(m_hFramePen, FRAMEPEN_DRAWDIB, m_pfnDrawDib);
    Bind(m_hFramePen, FRAMEPEN_SETPALETTE, m_pfnSetPalette);
    Bind(m_hFramePen, FRAMEPEN_GETPALETTE, m_pfnGetPalette);
    Bind(m_hFramePen, FRAMEPEN_DECOMPRESSDIB, m_pfnDecompressDib);
    Bind(m_hFramePen, FRAMEPEN_COMPRESSDIB, m_pfnCompressDib);
    Bind(m_hFramePen, FRAMEPEN_CONVERTDIB, m_pfnConvertDib);
    // INIT is looked up like the other entries and may be missing on its own, so a loaded library
    // does not imply this pointer.
    if (m_pfnFrameInit) m_pfnFrameInit();
  }
  m_hWavePen = Load("WAVEPEN.DLL");
  if (m_hWavePen) {
    Bind(m_hWavePen, WAVEPEN_INIT, m_pfnWaveInit);
    Bind(m_hWavePen, WAVEPEN_QUIT, m_pfnWaveQuit);
    Bind(m_hWavePen, WAVEPEN_GETCAPS, m_pfnWaveGetCaps);
    Bind(m_hWavePen, WAVEPEN_DRAW, m_pfnDraw);
    Bind(m_hWavePen, WAVEPEN_QUICKDRAW, m_pfnQuickDraw);
    if (m_pfnWaveInit) m_pfnWaveInit();
  }
}

CMDrawBinder::~CMDrawBinder() {
  // QUIT is code inside the library, so it has to run before FreeLibrary unmaps it. When the load
  // failed, both the handle and the pointer are still null and nothing happens.
  if (m_pfnFrameQuit) m_pfnFrameQuit();
  if (m_hFramePen) FreeLibrary(m_hFramePen);
  if (m_pfnWaveQuit) m_pfnWaveQuit();
  if (m_hWavePen) FreeLibrary(m_hWavePen);
  DeleteTempStreamFiles();
}

// The caller's handle is cleared before the entry is tested, so it reads null on
// DRAWERR_UNSUPPORTED too. phdd itself must not be null.
DRAWERR CMDrawBinder::BeginDraw(HDRAWDIB* phdd) {
  *phdd = nullptr;
  if (!m_pfnBeginDraw) return DRAWERR_UNSUPPORTED;
  *phdd = m_pfnBeginDraw();
  return *phdd ? DRAWERR_OK : DRAWERR_FAILED;
}

DRAWERR CMDrawBinder::EndDraw(HDRAWDIB hdd) {
  if (!m_pfnEndDraw) return DRAWERR_UNSUPPORTED;
  return m_pfnEndDraw(hdd);
}

DRAWERR CMDrawBinder::DrawDIB(CDC* pDC, LPRECT lprcDst, LPBITMAPINFOHEADER lpbi, HDRAWDIB hdd, LPVOID lpBits,
                              LPRECT lprcSrc) {
  if (!m_pfnDrawDib) return DRAWERR_UNSUPPORTED;
  // Declared outside the if because lprcSrc may point to it until the library call returns.
  RECT rcWhole{};
  if (!lprcSrc && lpbi) {
    // A top-down DIB (negative biHeight) is as tall as its bottom-up twin.
    const int64_t height = lpbi->biHeight < 0 ? -int64_t{lpbi->biHeight} : lpbi->biHeight;
    // The 64-bit height lets the lowest LONG be negated: -480 gives 480, and -2147483648 gives
    // 2147483648, which is capped at 2147483647 to fit the rectangle.
    rcWhole = RECT{0, 0, lpbi->biWidth, static_cast<LONG>(std::min<int64_t>(height, INT32_MAX))};
    lprcSrc = &rcWhole;
  }
  return m_pfnDrawDib(Hdc(pDC), lprcDst, lpbi, hdd, lpBits, lprcSrc);
}

DRAWERR CMDrawBinder::SetPalette(HDRAWDIB hdd, HPALETTE hpal) {
  if (!m_pfnSetPalette) return DRAWERR_UNSUPPORTED;
  return m_pfnSetPalette(hdd, hpal);
}

DRAWERR CMDrawBinder::GetPalette(HDRAWDIB hdd, HPALETTE* phpal) {
  // Unlike BeginDraw, this leaves the caller's variable untouched when the entry is missing.
  if (!m_pfnGetPalette) return DRAWERR_UNSUPPORTED;
  *phpal = m_pfnGetPalette(hdd);
  return *phpal ? DRAWERR_OK : DRAWERR_FAILED;
}

DRAWERR CMDrawBinder::ConvertDIB(LPBITMAPINFOHEADER lpbiDst, LPVOID lpDstBits, LPBITMAPINFOHEADER lpbiSrc,
                                 LPVOID lpSrcBits) {
  if (!m_pfnConvertDib) return DRAWERR_UNSUPPORTED;
  return m_pfnConvertDib(lpbiDst, lpDstBits, lpbiSrc, lpSrcBits);
}

DRAWERR CMDrawBinder::DrawWave(CDC* pDC, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft,
                               BOOL fRight, BOOL fMerge) {
  if (!m_pfnDraw) return DRAWERR_UNSUPPORTED;
  return m_pfnDraw(Hdc(pDC), lprc, pavi, lStart, lCount, fLeft, fRight, fMerge);
}

DRAWERR CMDrawBinder::QuickDrawWave(CDC* pDC, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft,
                                    BOOL fRight, BOOL fMerge) {
  if (!m_pfnQuickDraw) return DRAWERR_UNSUPPORTED;
  return m_pfnQuickDraw(Hdc(pDC), lprc, pavi, lStart, lCount, fLeft, fRight, fMerge);
}

BOOL CMDrawBinder::MakeTempStreamName(CString& strName) {
  // The file stays (empty) so that the name is this process's until the stream is written over it.
  std::string path = kv::CreateTempFile(kTempPrefix, kTempExtension);
  strName = path.c_str();
  return path.empty() ? FALSE : TRUE;
}

int CMDrawBinder::DeleteTempStreamFiles() {
  const std::string dir = kv::TempDirectory();
  // With an empty directory name the paths below would start at the root.
  if (dir.empty()) return 0;
  // unlink takes away the name only; a file still open keeps its data until it is closed. A failed
  // unlink is ignored and the answer stays 0.
  for (const kv::FoundFile& f : kv::FindFiles(dir, std::string("~") + kTempPrefix + "*" + kTempExtension))
    unlink((dir + "/" + f.name).c_str());
  return 0;
}
