/*
 * Loads a filter plug-in and drives it through its calls over a 24-bit image. RunFilter checks
 * both images, fills the shared record and calls parameters, prepare and start; then it feeds
 * bands of rows to the plug-in until no rectangle is pending, and calls finish. Control lies
 * partly with the plug-in: it names the next bands by writing rectangles into the record, and the
 * host answers with pointers to filled buffers. An exception from the plug-in marks it broken,
 * which blocks further calls in that run and unloads the module at the end.
 */
#include "filterhost/CMPSFilterMan.h"

#include <cstring>

#include "filterhost/BandTransfer.h"
#include "filterhost/FotoHandle.h"
#include "filterhost/ZunotMessage.h"
#include "filterhost/ZunotState.h"
#include "filterhost/zunot.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"

IMPLEMENT_DYNCREATE(CMPSFilterMan, CObject)

namespace {

constexpr int32_t kMaxSpace = 0x7FFFFFFF;
constexpr Fixed kResolution72 = 0x00480000;
constexpr size_t kBufferSlack = 10;
constexpr size_t kReservedZeroed = 208 - 187;

// A band buffer: moveable, zero-initialised global memory, locked while in use; it only grows.
class BandBuffer {
 public:
  // Allocate is called once, before Grow or Data. The destructor also frees a block whose lock
  // failed, since the handle is stored before locking.
  BandBuffer() = default;
  ~BandBuffer() {
    if (!m_handle) return;
    GlobalUnlock(m_handle);
    GlobalFree(m_handle);
  }
  BandBuffer(const BandBuffer&) = delete;
  BandBuffer& operator=(const BandBuffer&) = delete;

  bool Allocate(size_t bytes) {
    // GlobalAlloc gets the size as a 32-bit DWORD; a larger value would be cut down to a block
    // that is too small.
    if (bytes > 0xFFFFFFFFu) return false;
    m_handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(bytes));
    if (!m_handle) return false;
    m_data = static_cast<BYTE*>(GlobalLock(m_handle));
    if (!m_data) return false;
    m_size = bytes;
    return true;
  }

  // Grows to at least `bytes`: unlock, reallocate (the growth zeroed), lock again. A failure keeps
  // the block as it was.
  bool Grow(size_t bytes) {
    if (bytes <= m_size) return true;
    if (bytes > 0xFFFFFFFFu) return false;
    // The block may move when it grows, so pointers from Data() are stale afterwards. RunFilter
    // therefore stores the address in the record again after each prepareBand.
    GlobalUnlock(m_handle);
    HGLOBAL grown = GlobalReAlloc(m_handle, static_cast<DWORD>(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown) {
      m_handle = grown;
      m_size = bytes;
    }
    // Locks the old block again when the reallocation failed, so the destructor's unlock still has
    // its partner.
    m_data = static_cast<BYTE*>(GlobalLock(m_handle));
    return grown != nullptr && m_data != nullptr;
  }

  BYTE* Data() const { return m_data; }

 private:
  HGLOBAL m_handle = nullptr;
  BYTE* m_data = nullptr;
  size_t m_size = 0;
};

// A Rect is ordered top, left, bottom, right, so the height comes before the width.
Rect wholeImage(int width, int height) { return Rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)}; }

// Makes a band buffer ready for the Rect: grown for two or more rows, and the Rect's rows inside
// the image. False after "Out of memory" when the buffer cannot grow, or silently when the plug-in
// asks for rows the image does not have.
bool prepareBand(BandBuffer& buffer, const BandImage& image, const Rect& r, size_t rowBytes) {
  if (!BandInsideImage(image, r)) return false;
  const int rows = BandRows(r);
  // One row fits in the first allocation. At width 100 a row takes 300 bytes and the buffer starts
  // with 310, while 5 rows need 1500 and make it grow.
  if (rows >= 2 && !buffer.Grow(rowBytes * static_cast<size_t>(rows))) {
    ZunotMessageBox(IDS_OUTOFMEMORY);
    return false;
  }
  return true;
}

}  // namespace

CMPSFilterMan::CMPSFilterMan() = default;

CMPSFilterMan::~CMPSFilterMan() { FreePlugIn(); }

BOOL CMPSFilterMan::SetHostWindow(HWND hwnd) {
  m_hwndHost = hwnd;
  Zunot().progressWindow = hwnd;
  return TRUE;
}

BOOL CMPSFilterMan::LoadPlugIn(LPCSTR path) {
  // The previous module goes first, so a failed load leaves no plug-in loaded at all.
  FreePlugIn();
  HINSTANCE h = path ? LoadLibrary(path) : nullptr;
  // By the old Windows convention, LoadLibrary values up to 32 are error codes and not handles.
  if (reinterpret_cast<uintptr_t>(h) > 32) {
    m_hModule = h;
    return TRUE;
  }
  ZunotMessageBox(IDS_CANNOTLOADPLUGIN);
  m_hModule = nullptr;
  return FALSE;
}

void CMPSFilterMan::FreePlugIn() {
  if (!m_hModule) return;
  FreeLibrary(m_hModule);
  m_hModule = nullptr;
}

// Raises the flag and returns without stopping anything itself; RunFilter reads the flag at its
// end and reports ZUNOT_RUN_ABORTED.
void CMPSFilterMan::Abort() { Zunot().abortFlag = 1; }

FilterEntryProc CMPSFilterMan::FindEntryPoint() {
  FARPROC proc = GetProcAddress(m_hModule, FILTER_ENTRY_NAME);
  if (!proc) ZunotMessageBox(IDS_BADPLUGINADDRESS);
  return reinterpret_cast<FilterEntryProc>(reinterpret_cast<void (*)()>(proc));
}

// True when the plug-in returned normally with result 0. A nonzero result fails this call but
// leaves the plug-in usable, so finish can still reach it; an exception sets m_bBroken, and later
// calls return FALSE without entering the plug-in.
BOOL CMPSFilterMan::CallEntryPoint(FilterEntryProc entry, int16_t selector, intptr_t* data) {
  if (m_bBroken) return FALSE;
  int16_t result = 0;
  try {
    entry(selector, &m_record, data, &result);
  } catch (CException* e) {
    // An MFC exception caught by pointer has to be released with Delete.
    e->Delete();
    m_bBroken = true;
  } catch (...) {
    m_bBroken = true;
  }
  return !m_bBroken && result == 0;
}

void CMPSFilterMan::FillRecord(const FILTERJOB& job) {
  const FILTERIMAGE& src = job.source;
  const int16_t planes = src.nPlanes;
  // Rows in the band buffers are packed without the DIB's padding: width 5 gives 15 bytes here
  // against a stride of 16 in the image.
  const int32_t rowBytes = static_cast<int32_t>(src.nWidth) * planes;
  const Rect whole = wholeImage(src.nWidth, src.nHeight);

  std::memset(&m_record, 0, sizeof m_record);
  m_record.serialNumber = 0;
  m_record.abortProc = ABORTPROC;
  m_record.progressProc = MYPROGRESSPROC;
  m_record.parameters = job.parameters;
  m_record.imageSize = Point{src.nHeight, src.nWidth};
  m_record.planes = planes;
  m_record.filterRect = whole;
  m_record.background = RGBColor{0, 0, 0};
  m_record.foreground = RGBColor{0, 0, 0};
  m_record.maxSpace = kMaxSpace;
  m_record.bufferSpace = 0;
  // Both rectangles start empty, so the plug-in has to set at least one before the band loop or no
  // band is processed.
  m_record.inRect = Rect{0, 0, 0, 0};
  m_record.inLoPlane = 0;
  // Plane numbers are inclusive: 3 planes run from 0 to 2.
  m_record.inHiPlane = static_cast<int16_t>(planes - 1);
  m_record.outRect = Rect{0, 0, 0, 0};
  m_record.outLoPlane = 0;
  m_record.outHiPlane = static_cast<int16_t>(planes - 1);
  m_record.inRowBytes = rowBytes;
  m_record.outRowBytes = rowBytes;
  m_record.isFloating = 0;
  m_record.haveMask = 0;
  m_record.autoMask = 1;
  m_record.maskRect = whole;
  m_record.maskData = nullptr;
  m_record.maskRowBytes = rowBytes;
  m_record.backColor = FilterColor{{128, 128, 128, 0}};
  m_record.foreColor = FilterColor{{255, 255, 255, 0}};
  m_record.hostSig = 0;
  m_record.hostProc = nullptr;
  m_record.imageMode = planes == 3 ? plugInModeRGBColor : plugInModeGrayScale;
  m_record.imageHRes = kResolution72;
  m_record.imageVRes = kResolution72;
  m_record.floatCoord = Point{0, 0};
  m_record.wholeSize = Point{0, 0};
  std::memset(m_record.reserved, 0, kReservedZeroed);
}

int CMPSFilterMan::RunFilter(FILTERJOB* job, intptr_t* data, BOOL showDialog) {
  ZunotState& zunot = Zunot();
  // Clears an abort left from before, so just an abort raised during this run counts.
  zunot.abortFlag = 0;
  m_bBroken = false;
  if (!m_hModule) {
    ZunotMessageBox(IDS_NOPLUGINLOADED);
    return ZUNOT_RUN_FAILED;
  }
  if (!job || !data) return ZUNOT_RUN_FAILED;

  // Both images must be what their descriptors say, whole inside their blocks.
  BandImage source, destination;
  const FILTERIMAGE& src = job->source;
  const FILTERIMAGE& dst = job->destination;
  // The sizes in the descriptors must match the DIB headers, because the buffers and the record
  // are sized from the former and the row copies from the latter. Unequal images are refused, as
  // one width and height serve both.
  if (!DescribeBandImage(src.lpbi, src.cbDib, &source) || !DescribeBandImage(dst.lpbi, dst.cbDib, &destination) ||
      src.nPlanes != 3 || source.width != src.nWidth || source.height != src.nHeight ||
      destination.width != source.width || destination.height != source.height)
    return ZUNOT_RUN_FAILED;

  const size_t rowBytes = static_cast<size_t>(src.nWidth) * static_cast<size_t>(src.nPlanes);
  BandBuffer inBuffer, outBuffer;
  if (!inBuffer.Allocate(rowBytes + kBufferSlack) || !outBuffer.Allocate(rowBytes + kBufferSlack)) {
    ZunotMessageBox(IDS_OUTOFMEMORY);
    return ZUNOT_RUN_FAILED;
  }

  FillRecord(*job);
  m_record.inData = inBuffer.Data();
  m_record.outData = outBuffer.Data();
  // Kept in a member because the record holds its address for the plug-in to read during the
  // calls.
  m_hostWord = HandleToWord(m_hwndHost);
  m_record.platformData = &m_hostWord;

  bool ok = false;
  if (FilterEntryProc entry = FindEntryPoint()) {
    // Without the dialog the parameters call is skipped and counts as passed; the plug-in then
    // works from the parameters already in the record.
    ok = !showDialog || CallEntryPoint(entry, filterSelectorParameters, data);
    ok = ok && CallEntryPoint(entry, filterSelectorPrepare, data);
    ok = ok && CallEntryPoint(entry, filterSelectorStart, data);
    if (ok) {
      // The plug-in ends the loop by leaving neither rectangle pending after a continue call.
      while (IsRectPending(m_record.inRect) || IsRectPending(m_record.outRect)) {
        const Rect inCopy = m_record.inRect;
        if (!prepareBand(inBuffer, source, inCopy, rowBytes)) {
          ok = false;
          break;
        }
        ReadBand(source, inCopy, inBuffer.Data(), rowBytes);
        m_record.inData = inBuffer.Data();

        // Copied before the call, since the plug-in overwrites outRect with its next request while
        // the finished rows still belong to this one.
        const Rect outCopy = m_record.outRect;
        if (!prepareBand(outBuffer, destination, outCopy, rowBytes)) {
          ok = false;
          break;
        }
        // The output buffer starts with the image's current rows, so pixels the plug-in leaves
        // alone are written back unchanged.
        ReadBand(destination, outCopy, outBuffer.Data(), rowBytes);
        m_record.outData = outBuffer.Data();

        const BOOL continued = CallEntryPoint(entry, filterSelectorContinue, data);
        // The plug-in has set the next rectangles: its results belong where the copy says.
        WriteBand(destination, outCopy, outBuffer.Data(), rowBytes);
        if (!continued) {
          ok = false;
          break;
        }
      }
      // Once start has succeeded, finish is called even after a failed band, so the plug-in can
      // end its work. Its result is ignored, and a broken plug-in is not entered again.
      CallEntryPoint(entry, filterSelectorFinish, data);
    }
  }
  // The plug-in's settings survive into the next run, whatever became of this one.
  job->parameters = m_record.parameters;
  // The band buffers are freed on return, so the record must not keep their addresses.
  m_record.inData = nullptr;
  m_record.outData = nullptr;
  if (m_bBroken) FreePlugIn();

  // An abort outranks the other outcomes, even when every call succeeded. Bands already written
  // stay in the image.
  if (zunot.abortFlag) return ZUNOT_RUN_ABORTED;
  return ok ? ZUNOT_RUN_DONE : ZUNOT_RUN_FAILED;
}

int CMPSFilterMan::DoAbout() {
  if (!m_hModule) {
    ZunotMessageBox(IDS_NOPLUGINLOADED);
    return 0;
  }
  Zunot().abortFlag = 0;
  m_bBroken = false;
  // About needs no image, so the record stays zero apart from the window word and whatever the
  // plug-in stores in it.
  std::memset(&m_record, 0, sizeof m_record);
  m_hostWord = HandleToWord(m_hwndHost);
  m_record.platformData = &m_hostWord;
  FilterEntryProc entry = FindEntryPoint();
  if (!entry) return 0;
  intptr_t data = 0;  // this call's alone
  const BOOL ok = CallEntryPoint(entry, filterSelectorAbout, &data);
  // What the plug-in allocated for this one call is not kept by anyone.
  FreeFotoHandle(reinterpret_cast<FOTOHANDLE>(data));
  FreeFotoHandle(m_record.parameters);
  m_record.parameters = nullptr;
  // Comes after the handles are freed; like RunFilter, it unloads a plug-in that threw, so another
  // call needs a new load.
  if (m_bBroken) FreePlugIn();
  return ok ? 1 : 0;
}
