/*
 * Runs a three-row window over the image while the host supplies one row per continue call.
 * OnStart allocates two row buffers, RowOperation writes the output row that is due and shifts the
 * window, and NextRow moves the rectangles for the next call. Output lags input by one row, so an
 * image of 4 rows takes 5 continue calls. RowOperation and NextRow must agree on which row outRect
 * names.
 */
#include "filters/framework/CRowWindowFilter.h"

#include <cstring>
#include <utility>

#include "filters/framework/CFilterAboutDlg.h"
#include "filters/framework/FilterMessage.h"
#include "platform/kernel/memory.h"

namespace {

constexpr size_t kRowSlack = 10;

BYTE* allocRow(size_t bytes) {
  // GlobalAlloc is given a DWORD, so a larger size would be cut down silently by the cast.
  if (bytes > 0xFFFFFFFFu) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(bytes));
  if (!h) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  if (!p) GlobalFree(h);
  return p;
}

void freeRow(BYTE*& p) {
  if (!p) return;
  // Only the locked pointer is kept, so the handle is recovered from it. This also lets
  // RowOperation swap the two pointers freely.
  if (HGLOBAL h = GlobalHandle(p)) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
  p = nullptr;
}

}  // namespace

CRowWindowFilter::~CRowWindowFilter() { FreeRows(); }

void CRowWindowFilter::FreeRows() {
  freeRow(m_pPrevious);
  freeRow(m_pCurrent);
}

void CRowWindowFilter::OnAbout() { RunAboutBox(); }

int CRowWindowFilter::OnParameters() { return m_pRecord ? 1 : 0; }

int CRowWindowFilter::OnStart() {
  if (!CPlugInFilter::OnStart()) return 0;
  if (m_pPrevious && m_pCurrent) return 1;
  const int width = m_pRecord->filterRect.right - m_pRecord->filterRect.left;
  const int planes = m_pRecord->planes;
  if (width < 0 || planes < 1) return 0;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(planes) + kRowSlack;
  if (!m_pPrevious) m_pPrevious = allocRow(bytes);
  if (m_pPrevious && !m_pCurrent) m_pCurrent = allocRow(bytes);
  if (!m_pPrevious || !m_pCurrent) {
    FilterMessageBox("Cannot allocate memory for processing");
    // One buffer may have been allocated before the other failed; both go, so that a later start
    // begins afresh.
    FreeRows();
    return 0;
  }
  return 1;
}

int CRowWindowFilter::OnContinue() {
  if (!m_pRecord || !m_pPrevious || !m_pCurrent) return 0;
  if (m_pRecord->abortProc && m_pRecord->abortProc()) return 0;
  RowOperation();
  if (!NextRow()) {
    m_pRecord->inRect = Rect{0, 0, 0, 0};
    m_pRecord->outRect = Rect{0, 0, 0, 0};
  }
  return 1;
}

// With filterRect rows 0 to 4, inRect.top runs 0, 1, 2, 3, 4 while outRect.top runs 0, 0, 1, 2, 3.
// The next step puts outRect.top at 4 and ends the run.
BOOL CRowWindowFilter::NextRow() {
  if (!m_pRecord) return FALSE;
  Rect& in = m_pRecord->inRect;
  Rect& out = m_pRecord->outRect;
  const Rect& whole = m_pRecord->filterRect;
  ++in.top;
  ++in.bottom;
  // One row behind the input once the third row comes in; until then the output stays at row 0.
  if (in.top - whole.top > 1) SetRect(out, whole.left, in.top - 1, whole.right, in.top);
  // Past the last row the input becomes empty but keeps its top at the bottom edge, so
  // RowOperation sees r == height and writes the final row.
  if (in.top >= whole.bottom) SetRect(in, 0, whole.bottom, 0, whole.bottom);
  return out.top < whole.bottom;
}

void CRowWindowFilter::RowOperation() {
  FilterRecord& rec = *m_pRecord;
  const int height = rec.filterRect.bottom - rec.filterRect.top;
  const int r = rec.inRect.top - rec.filterRect.top;
  if (rec.progressProc) rec.progressProc(r, height);

  const int width = rec.filterRect.right - rec.filterRect.left;
  const int planes = rec.planes;
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(planes);
  const auto* in = static_cast<const BYTE*>(rec.inData);
  auto* out = static_cast<BYTE*>(rec.outData);

  if (r == 0) {
    std::memcpy(m_pPrevious, in, rowBytes);  // output row 0 stays as the host supplied it
  } else if (r == 1) {
    m_bSecondRow = 1;
    std::memcpy(m_pCurrent, in, rowBytes);
    std::memcpy(out, m_pPrevious, rowBytes);
  } else if (r < height) {
    if (width > 0) {
      // The edge columns lack a neighbour on one side, so their pixels are copied from the middle
      // row.
      std::memcpy(out, m_pCurrent, static_cast<size_t>(planes));
      std::memcpy(out + rowBytes - planes, m_pCurrent + rowBytes - planes, static_cast<size_t>(planes));
    }
    if (width > 2) FilterRow(m_pPrevious, m_pCurrent, in, out, width, planes);
    // The order matters: the swap makes the middle row the previous one, and the new input then
    // overwrites the oldest buffer. After r = 2 the buffers hold rows 1 and 2, ready for input row
    // 3.
    std::swap(m_pPrevious, m_pCurrent);
    std::memcpy(m_pCurrent, in, rowBytes);
  } else if (r == height) {
    std::memcpy(out, m_pCurrent, rowBytes);  // the last image row, unchanged
  }
}
