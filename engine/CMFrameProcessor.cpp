#include "engine/CMFrameProcessor.h"

#include <cstring>

#include "engine/CMEngine.h"
#include "platform/kernel/memory.h"

namespace {

constexpr FOURCC kDibHandler = mmioFOURCC('D', 'I', 'B', ' ');
constexpr UINT kCreateMode = OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE;

struct FormatBlock {
  LPBITMAPINFOHEADER p = nullptr;
  ~FormatBlock() { CMFrameProcessor::FreeFormat(p); }
};

}  // namespace

DWORD CMFrameProcessor::ColorCount(const BITMAPINFOHEADER* lpbi) {
  if (lpbi->biClrUsed) return lpbi->biClrUsed;
  return lpbi->biBitCount <= 8 ? (1u << lpbi->biBitCount) : 0;
}

LPBITMAPINFOHEADER CMFrameProcessor::GetFrameFormat(PAVISTREAM pStream, LONG* plSize) {
  if (!pStream || !plSize) return nullptr;
  *plSize = 0;
  if (AVIStreamLength(pStream) <= 0) {
    LONG lSize = 0;
    if (AVIStreamReadFormat(pStream, 0, nullptr, &lSize) != AVIERR_OK || lSize < (LONG)sizeof(BITMAPINFOHEADER))
      return nullptr;
    auto* lpbi = static_cast<LPBITMAPINFOHEADER>(GlobalAllocPtr(GHND, static_cast<DWORD>(lSize)));
    if (!lpbi) return nullptr;
    if (AVIStreamReadFormat(pStream, 0, lpbi, &lSize) != AVIERR_OK) {
      FreeFormat(lpbi);
      return nullptr;
    }
    *plSize = lSize;
    return lpbi;
  }
  PGETFRAME pg = AVIStreamGetFrameOpen(pStream, nullptr);
  if (!pg) return nullptr;
  LPBITMAPINFOHEADER lpbi = nullptr;
  if (auto* frame = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(pg, AVIStreamStart(pStream)))) {
    const DWORD colours = ColorCount(frame);
    if (colours <= 256) {
      const LONG lSize = static_cast<LONG>((colours + 10) * 4);
      lpbi = static_cast<LPBITMAPINFOHEADER>(GlobalAllocPtr(GHND, static_cast<DWORD>(lSize)));
      if (lpbi) {
        std::memcpy(lpbi, frame, static_cast<size_t>(lSize));
        *plSize = lSize;
      }
    }
  }
  AVIStreamGetFrameClose(pg);
  return lpbi;
}

void CMFrameProcessor::FreeFormat(LPBITMAPINFOHEADER lpbi) {
  if (lpbi) GlobalFreePtr(lpbi);
}

void CMFrameProcessor::SwapRedBlue(LPVOID lpBits, LONG lWidth, LONG lHeight) {
  if (!lpBits || lWidth <= 0 || lHeight <= 0) return;
  const size_t stride = (static_cast<size_t>(lWidth) * 24 + 31) / 32 * 4;
  auto* row = static_cast<BYTE*>(lpBits);
  for (LONG y = 0; y < lHeight; ++y, row += stride)
    for (LONG x = 0; x < lWidth; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
}

PAVISTREAM CMFrameProcessor::CreateDIBStreamFile(LPCSTR lpszName, PAVISTREAM pFormatOf) {
  PAVIFILE pFile = nullptr;
  if (AVIFileOpen(&pFile, lpszName, kCreateMode, nullptr) != AVIERR_OK || !pFile) return nullptr;
  AVISTREAMINFO info{};
  PAVISTREAM pStream = nullptr;
  FormatBlock format;
  LONG lSize = 0;
  if (AVIStreamInfo(pFormatOf, &info, sizeof(info)) == AVIERR_OK) {
    info.fccHandler = kDibHandler;
    info.dwLength = 0;
    format.p = GetFrameFormat(pFormatOf, &lSize);
    if (format.p && AVIFileCreateStream(pFile, &pStream, &info) == AVIERR_OK && pStream) {
      format.p->biCompression = BI_RGB;
      if (AVIStreamSetFormat(pStream, 0, format.p, lSize) != AVIERR_OK) {
        AVIStreamRelease(pStream);
        pStream = nullptr;
      }
    }
  }
  AVIFileRelease(pFile);
  return pStream;
}

int CMFrameProcessor::ConvertFrames(LPCSTR lpszName, PAVISTREAM pSource, PAVISTREAM pTemplate) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  if (!pBinder) return kFailed;
  PAVISTREAM pTemp = CreateDIBStreamFile(lpszName, pTemplate);
  if (!pTemp) return kNoTempFile;
  int result = kFailed;
  PGETFRAME pg = AVIStreamGetFrameOpen(pSource, nullptr);
  FormatBlock src, dst;
  LONG lSrc = 0, lDst = 0;
  if (pg && (src.p = GetFrameFormat(pSource, &lSrc)) && (dst.p = GetFrameFormat(pTemp, &lDst))) {
    DRAWERR err = pBinder->ConvertDIB(dst.p, nullptr, src.p, nullptr);
    if (err == DRAWERR_BADSIZE) {
      result = kSizeDiffers;
    } else if (err == DRAWERR_OK && dst.p->biSizeImage > 0) {
      const DWORD cb = dst.p->biSizeImage;
      LPVOID buffer = GlobalAllocPtr(GMEM_FIXED, cb);
      if (buffer) {
        result = kOk;
        const LONG end = AVIStreamEnd(pSource);
        LONG out = 0;
        for (LONG i = AVIStreamStart(pSource); i < end; ++i) {
          auto* frame = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(pg, i));
          if (!frame) {
            result = kFailed;
            break;
          }
          LPVOID bits = reinterpret_cast<BYTE*>(frame) + frame->biSize + ColorCount(frame) * 4;
          if (pBinder->ConvertDIB(dst.p, buffer, frame, bits) != DRAWERR_OK ||
              AVIStreamWrite(pTemp, out++, 1, buffer, static_cast<LONG>(cb), AVIIF_KEYFRAME, nullptr, nullptr) !=
                  AVIERR_OK) {
            result = kFailed;
            break;
          }
        }
        GlobalFreePtr(buffer);
      }
    }
  }
  if (pg) AVIStreamGetFrameClose(pg);
  AVIStreamRelease(pTemp);
  return result;
}

int CMFrameProcessor::OpenResultStream(LPCSTR lpszName, PAVISTREAM* ppOut) {
  if (AVIStreamOpenFromFile(ppOut, lpszName, streamtypeVIDEO, 0, OF_READ, nullptr) != AVIERR_OK || !*ppOut) {
    *ppOut = nullptr;
    return kFailed;
  }
  return kOk;
}

int CMFrameProcessor::ConvertStream(PAVISTREAM* ppOut, PAVISTREAM pSource, PAVISTREAM pTemplate) {
  if (!ppOut) return kFailed;
  *ppOut = nullptr;
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  if (!pSource || !pTemplate || !pBinder) return kFailed;
  CString strName;
  if (!pBinder->MakeTempStreamName(strName)) return kNoTempFile;
  int result = ConvertFrames(strName, pSource, pTemplate);
  if (result != kOk) return result;
  return OpenResultStream(strName, ppOut);
}

int CMFrameProcessor::ApplyPlugIn(PAVISTREAM* ppOut, PAVISTREAM /*pSource*/, UINT /*nCommand*/, DWORD /*dwNotify*/) {
  if (!ppOut) return kFailed;
  *ppOut = nullptr;
  // Plug-in runs need the filter host tool, which the engine does not have yet.
  return kFailed;
}
