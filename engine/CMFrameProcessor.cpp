/*
 * Writes a video stream's frames into a new temporary AVI, either converted to another stream's
 * format or run one by one through a plug-in of the filter host. ConvertStream and ApplyPlugIn are
 * the ways in: both take a file name from the draw binder, fill an uncompressed stream, release
 * it, and open the file again for reading as the result. A ConvertDIB call with null bits checks
 * the formats and sizes the buffers before pixels are converted. The engine must be started first,
 * since the binder, the filter tool and the progress window come from theEngine.
 */
#include "engine/CMFrameProcessor.h"

#include <cstring>

#include "engine/CMEngine.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/user/user.h"
#include "streamhelp/muldiv.h"

namespace {

constexpr FOURCC kDibHandler = mmioFOURCC('D', 'I', 'B', ' ');
constexpr char kProgressText[] = "Applying effect..";
constexpr UINT kCreateMode = OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE;

// Frees its format on scope exit, so the early exits of its users need no cleanup for it.
struct FormatBlock {
  LPBITMAPINFOHEADER p = nullptr;
  ~FormatBlock() { CMFrameProcessor::FreeFormat(p); }
};

// Holds one use of the plug-in's module for its own lifetime. When the path is not found or the
// load fails, nothing is held and the run goes on without the pin.
class PlugInPin {
 public:
  PlugInPin(LPMPITOOL pTool, UINT nCommand) {
    char path[_MAX_PATH] = {};
    if (ZUNOTOOL_GETPLUGINMODULEBYMENUID(pTool, nCommand, path) && path[0]) {
      // Values up to 32 are error codes, not modules, and must not reach FreeLibrary.
      HINSTANCE h = LoadLibrary(path);
      if (reinterpret_cast<uintptr_t>(h) > 32) m_hModule = h;
    }
  }
  ~PlugInPin() {
    if (m_hModule) FreeLibrary(m_hModule);
  }
  // A copy would free the same use twice.
  PlugInPin(const PlugInPin&) = delete;
  PlugInPin& operator=(const PlugInPin&) = delete;

 private:
  HINSTANCE m_hModule = nullptr;
};

using Bytes16 = uint8_t __attribute__((vector_size(16)));

// Five pixels a vector, 16 bytes loaded and stored (the 16th unchanged), four vectors a step with
// every load before the stores, so that an in-place swap never reads a byte it has just stored
// within the step. Answers the bytes of the row done.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) size_t SwapRowSsse3(BYTE* out, const BYTE* in, size_t n) {
  auto swap = [](Bytes16 v) {
    // Exchanges bytes 0 and 2 of each of the five pixels; index 15 leaves the last byte as loaded.
    return __builtin_shufflevector(v, v, 2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  };
  size_t i = 0;
  // The fourth load covers i + 45 to i + 60, so a step of 60 needs 61 bytes. A row of 300 bytes
  // takes four such steps to 240, then three single vectors to 285, and leaves five pixels to the
  // caller.
  for (; i + 61 <= n; i += 60) {
    Bytes16 a, b, c, d;
    std::memcpy(&a, in + i, 16);
    std::memcpy(&b, in + i + 15, 16);
    std::memcpy(&c, in + i + 30, 16);
    std::memcpy(&d, in + i + 45, 16);
    a = swap(a);
    b = swap(b);
    c = swap(c);
    d = swap(d);
    // The stores must go upwards: the 16th byte of each is the first byte of the next vector,
    // written unswapped here and then overwritten with its swapped value.
    std::memcpy(out + i, &a, 16);
    std::memcpy(out + i + 15, &b, 16);
    std::memcpy(out + i + 30, &c, 16);
    std::memcpy(out + i + 45, &d, 16);
  }
  // In place, the 16th byte is stored back unchanged, so the next load, 15 bytes on, still sees
  // its original pixel.
  for (; i + 16 <= n; i += 15) {
    Bytes16 v;
    std::memcpy(&v, in + i, sizeof v);
    v = swap(v);
    std::memcpy(out + i, &v, sizeof v);
  }
  return i;
}
#endif

size_t SwapRowBulk(BYTE* out, const BYTE* in, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  // SwapRowSsse3 is compiled for SSSE3 whatever the build targets, so the processor is asked,
  // once, before the first call.
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return SwapRowSsse3(out, in, n);
#endif
  (void)out;
  (void)in;
  (void)n;
  // Zero bytes done leaves the whole row to the caller's scalar loop.
  return 0;
}

}  // namespace

// dwNotify carries the message in its high word and wParam in its low word: 0x04010007 sends
// message 0x0401 with wParam 7.
CMFrameProcessor::ProgressSender::ProgressSender(HWND hwnd, DWORD dwNotify)
    : m_hwnd(hwnd), m_nMessage(HIWORD(dwNotify)), m_wParam(LOWORD(dwNotify)) {
  std::strncpy(m_Info.szText, kProgressText, sizeof(m_Info.szText) - 1);
}

void CMFrameProcessor::ProgressSender::Send(int nPercent, bool bAlways) {
  // Message 0 turns notification off. A repeated percentage is dropped unless bAlways is set, so a
  // long stream does not send one message a frame.
  if (!m_nMessage || (!bAlways && nPercent == m_nLastPercent)) return;
  m_nLastPercent = nPercent;
  m_Info.nPercent = static_cast<int16_t>(nPercent);
  // SendMessage returns only after the window has handled the message, so the pointer to m_Info is
  // good throughout.
  SendMessage(m_hwnd, m_nMessage, m_wParam, reinterpret_cast<LPARAM>(&m_Info));
}

DWORD CMFrameProcessor::ColorCount(const BITMAPINFOHEADER* lpbi) {
  // An explicit count wins. Otherwise 8 bits give 256 colours and 24 bits give 0.
  if (lpbi->biClrUsed) return lpbi->biClrUsed;
  return lpbi->biBitCount <= 8 ? (1u << lpbi->biBitCount) : 0;
}

// Answers a header with its colour table, which the caller releases with FreeFormat; null on
// failure. A stream with frames is asked for its first decoded frame, so the format describes
// uncompressed pixels. An empty stream has no frame to decode, and its stored format is read
// instead.
LPBITMAPINFOHEADER CMFrameProcessor::GetFrameFormat(PAVISTREAM pStream, LONG* plSize) {
  if (!pStream || !plSize) return nullptr;
  *plSize = 0;
  if (AVIStreamLength(pStream) <= 0) {
    LONG lSize = 0;
    // The first call, without a buffer, asks for the size; anything shorter than a
    // BITMAPINFOHEADER is refused, as callers read those fields.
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
    // The count comes from the frame and sets the size of the copy, so it is limited before the
    // multiplication.
    if (colours <= 256) {
      // Ten units of four bytes are the 40-byte header, plus four bytes a colour: 256 colours give
      // 1064, none gives 40.
      const LONG lSize = static_cast<LONG>((colours + 10) * 4);
      lpbi = static_cast<LPBITMAPINFOHEADER>(GlobalAllocPtr(GHND, static_cast<DWORD>(lSize)));
      if (lpbi) {
        // The frame belongs to pg, so it is copied before pg is closed.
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
  CopySwapRedBlue(lpBits, lpBits, lWidth, lHeight);
}

// Works on 24-bit rows, either in place or between separate buffers; a null pointer or a size of
// zero or less does nothing.
void CMFrameProcessor::CopySwapRedBlue(LPVOID lpDst, LPCVOID lpSrc, LONG lWidth, LONG lHeight) {
  if (!lpDst || !lpSrc || lWidth <= 0 || lHeight <= 0) return;
  // Rows are padded to four bytes: a width of 5 has 15 bytes of pixels and a stride of 16.
  const size_t stride = (static_cast<size_t>(lWidth) * 24 + 31) / 32 * 4;
  const size_t rowBytes = static_cast<size_t>(lWidth) * 3;
  auto* out = static_cast<BYTE*>(lpDst);
  const auto* in = static_cast<const BYTE*>(lpSrc);
  for (LONG y = 0; y < lHeight; ++y, out += stride, in += stride) {
    size_t i = SwapRowBulk(out, in, rowBytes);
    for (; i < rowBytes; i += 3) {
      // In place, out[i] is this same byte, so it is saved before being overwritten.
      const BYTE first = in[i];
      out[i + 1] = in[i + 1];
      out[i] = in[i + 2];
      out[i + 2] = first;
    }
    // Padding is copied only between separate buffers; in place it is already there, and memcpy
    // must not get overlapping ranges.
    if (out != in) std::memcpy(out + rowBytes, in + rowBytes, stride - rowBytes);
  }
}

// Creates the file with one empty uncompressed video stream that takes its header and format from
// pFormatOf. The caller owns the stream returned and must release it; null on failure.
PAVISTREAM CMFrameProcessor::CreateDIBStreamFile(LPCSTR lpszName, PAVISTREAM pFormatOf) {
  PAVIFILE pFile = nullptr;
  if (AVIFileOpen(&pFile, lpszName, kCreateMode, nullptr) != AVIERR_OK || !pFile) return nullptr;
  AVISTREAMINFO info{};
  PAVISTREAM pStream = nullptr;
  FormatBlock format;
  LONG lSize = 0;
  if (AVIStreamInfo(pFormatOf, &info, sizeof(info)) == AVIERR_OK) {
    info.fccHandler = kDibHandler;
    // The copied header still has the source's length, while the new stream starts without frames.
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
    // With null bits this compares the sizes and fills in biSizeImage, which sizes the buffer
    // below.
    DRAWERR err = pBinder->ConvertDIB(dst.p, nullptr, src.p, nullptr);
    if (err == DRAWERR_BADSIZE) {
      result = kSizeDiffers;
    } else if (err == DRAWERR_OK && dst.p->biSizeImage > 0) {
      const DWORD cb = dst.p->biSizeImage;
      LPVOID buffer = GlobalAllocPtr(GMEM_FIXED, cb);
      if (buffer) {
        result = kOk;
        const LONG end = AVIStreamEnd(pSource);
        // Output frames count from 0 whatever the source's start: frames 5 to 7 are written as 0
        // to 2.
        LONG out = 0;
        for (LONG i = AVIStreamStart(pSource); i < end; ++i) {
          auto* frame = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(pg, i));
          if (!frame) {
            result = kFailed;
            break;
          }
          // The pixels follow the header and the colour table: with a 40-byte header and 256
          // colours they begin at byte 1064.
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
  // The file was opened with exclusive sharing, so the stream is released here, before
  // ConvertStream opens the file again.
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

// Sets up the formats and buffers, lets FilterFrames do the run, then releases everything in one
// place. The pointers start as null, so the cleanup fits a setup that stopped at any step.
int CMFrameProcessor::RunPlugIn(LPCSTR lpszName, PAVISTREAM pSource, UINT nCommand, DWORD dwNotify) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  LPMPITOOL pTool = theEngine.m_pFilterTool;
  HWND hwndMain = theEngine.m_hwndMain;
  if (!pBinder || !pTool || !IsWindow(hwndMain)) return kFailed;

  ProgressSender progress(hwndMain, dwNotify);
  progress.Send(0);

  int result = kFailed;
  PAVISTREAM pTemp = CreateDIBStreamFile(lpszName, pSource);
  PGETFRAME pg = nullptr;
  FormatBlock src, dst;
  HGLOBAL hImage = nullptr;
  LPVOID backBuffer = nullptr;
  if (!pTemp) {
    result = kNoTempFile;
  } else {
    LONG lSrc = 0, lDst = 0;
    pg = AVIStreamGetFrameOpen(pSource, nullptr);
    if (pg && (src.p = GetFrameFormat(pSource, &lSrc)) && (dst.p = GetFrameFormat(pTemp, &lDst)) &&
        pBinder->ConvertDIB(dst.p, nullptr, src.p, nullptr) == DRAWERR_OK && dst.p->biSizeImage > 0) {
      const bool b24 = dst.p->biBitCount == 24;
      // The plug-in always gets 24-bit pixels, so the work format is the output header with its
      // depth changed and its colour table dropped.
      BITMAPINFOHEADER work = *dst.p;
      work.biBitCount = 24;
      work.biCompression = BI_RGB;
      work.biClrUsed = 0;
      work.biClrImportant = 0;
      // The back buffer is allocated only when the output is not 24-bit; FilterFrames takes a
      // non-null one as the order to convert back.
      if ((b24 || (backBuffer = GlobalAllocPtr(GMEM_FIXED, dst.p->biSizeImage))) &&
          pBinder->ConvertDIB(&work, nullptr, src.p, nullptr) == DRAWERR_OK && work.biSizeImage > 0 &&
          (hImage = GlobalAlloc(GMEM_MOVEABLE, sizeof(work) + work.biSizeImage))) {
        result = FilterFrames(pSource, pg, pTemp, nCommand, progress, *dst.p, work, hImage, backBuffer);
      }
    }
  }
  if (hImage) GlobalFree(hImage);
  if (backBuffer) GlobalFreePtr(backBuffer);
  if (pTemp) AVIStreamRelease(pTemp);
  if (pg) AVIStreamGetFrameClose(pg);
  ZUNOTOOL_FREEPLUGIN(pTool);
  // Sent after failure and cancellation as well, and even if 100 was the last value, so that the
  // window always sees an end.
  progress.Send(100, true);
  return result;
}

int CMFrameProcessor::FilterFrames(PAVISTREAM pSource, PGETFRAME pg, PAVISTREAM pTemp, UINT nCommand,
                                   ProgressSender& progress, const BITMAPINFOHEADER& dst, const BITMAPINFOHEADER& work,
                                   HGLOBAL hImage, LPVOID backBuffer) {
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  LPMPITOOL pTool = theEngine.m_pFilterTool;
  const LONG start = AVIStreamStart(pSource), end = AVIStreamEnd(pSource);
  const LONG length = AVIStreamLength(pSource);
  const DWORD cbWork = work.biSizeImage;
  // The tool loads and frees the plug-in at every frame; one more use held for the whole run
  // keeps the module mapped in between.
  PlugInPin pin(pTool, nCommand);
  // The header is written once, and the loop replaces just the pixels, which start right after it
  // because the work format has no colour table.
  auto* block = static_cast<LPBITMAPINFOHEADER>(GlobalLock(hImage));
  if (!block) return kFailed;
  *block = work;
  GlobalUnlock(hImage);
  LONG out = 0;
  for (LONG i = start; i < end; ++i) {
    if (progress.Cancelled()) return kCancelled;
    auto* frame = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(pg, i));
    if (!frame) return kFailed;
    LPVOID frameBits = reinterpret_cast<BYTE*>(frame) + frame->biSize + ColorCount(frame) * 4;
    block = static_cast<LPBITMAPINFOHEADER>(GlobalLock(hImage));
    if (!block) return kFailed;
    BYTE* bits = reinterpret_cast<BYTE*>(block + 1);
    // A frame already in the work layout is copied and swapped in one pass; others go through the
    // converter and are swapped in place.
    const bool same24 = frame->biBitCount == 24 && frame->biCompression == BI_RGB && frame->biWidth == work.biWidth &&
                        frame->biHeight == work.biHeight;
    // The filter host works in red-green-blue byte order.
    if (same24) {
      CopySwapRedBlue(bits, frameBits, work.biWidth, work.biHeight);
    } else if (pBinder->ConvertDIB(block, bits, frame, frameBits) == DRAWERR_OK) {
      SwapRedBlue(bits, work.biWidth, work.biHeight);
    } else {
      GlobalUnlock(hImage);
      return kFailed;
    }
    GlobalUnlock(hImage);

    // The tool receives the handle, not a pointer. The block is moveable, so it is unlocked for
    // the run and the pointers are taken afresh afterwards.
    if (!ZUNOTOOL_SETIMAGE(pTool, hImage)) return kFailed;
    const int run = ZUNOTOOL_ONPLUGIN(pTool, nCommand, i == start);
    // A failure on the first frame counts as a cancellation; on a later frame it is an error.
    if (run == ZUNOT_RUN_ABORTED || (run == ZUNOT_RUN_FAILED && i == start)) return kCancelled;
    if (run == ZUNOT_RUN_FAILED) return kFailed;

    block = static_cast<LPBITMAPINFOHEADER>(GlobalLock(hImage));
    if (!block) return kFailed;
    bits = reinterpret_cast<BYTE*>(block + 1);
    // Back to blue-green-red, the byte order of a 24-bit DIB, before the frame is converted or
    // written.
    SwapRedBlue(bits, work.biWidth, work.biHeight);
    LPVOID written = bits;
    DWORD cbWritten = cbWork;
    if (backBuffer) {
      BITMAPINFOHEADER back = dst;
      if (pBinder->ConvertDIB(&back, backBuffer, block, bits) != DRAWERR_OK) {
        GlobalUnlock(hImage);
        return kFailed;
      }
      written = backBuffer;
      cbWritten = dst.biSizeImage;
    }
    const HRESULT hr =
        AVIStreamWrite(pTemp, out++, 1, written, static_cast<LONG>(cbWritten), AVIIF_KEYFRAME, nullptr, nullptr);
    // The written pixels may lie in this block, so the lock is held until AVIStreamWrite has
    // returned.
    GlobalUnlock(hImage);
    if (hr != AVIERR_OK) return kWriteFailed;
    // Counts the frames left: of four frames, the first gives 100 - 3 * 100 / 4 = 25 and the last
    // gives 100.
    progress.Send(100 - MULDIV32(end - 1 - i, 100, length));
  }
  return kOk;
}

// The source serves as its own template, so the result keeps its size and depth. On failure *ppOut
// is null and the code from RunPlugIn tells a cancellation from an error.
int CMFrameProcessor::ApplyPlugIn(PAVISTREAM* ppOut, PAVISTREAM pSource, UINT nCommand, DWORD dwNotify) {
  if (!ppOut) return kFailed;
  *ppOut = nullptr;
  CMDrawBinder* pBinder = theEngine.GetDrawBinder();
  if (!pSource || !pBinder) return kFailed;
  CString strName;
  if (!pBinder->MakeTempStreamName(strName)) return kNoTempFile;
  int result = RunPlugIn(strName, pSource, nCommand, dwNotify);
  if (result != kOk) return result;
  return OpenResultStream(strName, ppOut);
}
