/*
 * Holds a preview image as one movable memory block and draws it through DrawDib. Create builds
 * the block, WriteRect fills it row by row, SwapRedBlue turns the colour order for display, and
 * Draw picks the rectangles for DrawDib. Pixel access goes through Lock and Unlock, whose count
 * lets the block be fully unlocked before it is freed.
 */
#include "filters/framework/preview/CFilterDib.h"

#include <algorithm>
#include <cstring>

#include "filters/framework/FilterMessage.h"
#include "platform/kernel/memory.h"

CFilterDib::~CFilterDib() {
  if (m_hDrawDib) DrawDibClose(m_hDrawDib);
  if (m_hDib) {
    while (m_nLockCount > 0) Unlock();
    GlobalFree(m_hDib);
  }
}

BOOL CFilterDib::Create(int w, int h) {
  // The size is kept in int16_t fields, hence the limit. It also keeps the byte count within a
  // DWORD: 32767 rows of 98304 bytes are 3221127168.
  if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) {
    FilterMessageBox("Cannot create preview image\n");
    return FALSE;
  }
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
  const DWORD stride = static_cast<DWORD>((w * 24 + 31) / 32 * 4);
  const DWORD sizeImage = static_cast<DWORD>(h) * stride;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + sizeImage);
  if (!block) {
    FilterMessageBox("Cannot create preview image\n");
    return FALSE;
  }
  auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  if (!bih) {
    GlobalFree(block);
    FilterMessageBox("Bad image pointer");
    return FALSE;
  }
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = w;
  bih->biHeight = h;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biCompression = BI_RGB;
  bih->biSizeImage = sizeImage;
  GlobalUnlock(block);
  // The old image is released only after the new block is complete, so a failed Create leaves it
  // in place. Pointers from an earlier Lock end here.
  if (m_hDib) {
    while (m_nLockCount > 0) Unlock();
    GlobalFree(m_hDib);
  }
  m_hDib = block;
  m_nWidth = static_cast<int16_t>(w);
  m_nHeight = static_cast<int16_t>(h);
  // An empty source rectangle makes the next Draw choose one for the new size.
  m_rcSource = RECT{0, 0, 0, 0};
  m_bFirstDraw = 1;
  return TRUE;
}

BYTE* CFilterDib::Lock() {
  if (!m_hDib) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(m_hDib));
  if (!p) return nullptr;
  ++m_nLockCount;
  return p + sizeof(BITMAPINFOHEADER);
}

void CFilterDib::Unlock() {
  if (m_nLockCount <= 0 || !m_hDib) return;
  GlobalUnlock(m_hDib);
  --m_nLockCount;
}

// Works in place, so a second call restores the first order.
BOOL CFilterDib::SwapRedBlue() {
  BYTE* bits = Lock();
  if (!bits) return FALSE;
  for (int y = 0; y < m_nHeight; ++y) {
    BYTE* p = bits + static_cast<size_t>(y) * Stride();
    for (int x = 0; x < m_nWidth; ++x, p += 3) std::swap(p[0], p[2]);
  }
  Unlock();
  return TRUE;
}

BOOL CFilterDib::WriteRect(const Rect& rows, const void* data) {
  if (rows.bottom <= rows.top || rows.right <= rows.left || !data) return FALSE;
  // Only the band's first row is taken: the dialog filters give one row at a time.
  const int r = rows.top;
  if (r < 0 || r >= m_nHeight) return FALSE;
  BYTE* bits = Lock();
  if (!bits) return FALSE;
  // DIB rows run bottom-up: in an image 100 rows high, row 0 goes to stored row 99. The data must
  // hold a full image row, whatever the width of the rectangle.
  std::memcpy(bits + static_cast<size_t>(m_nHeight - 1 - r) * Stride(), data, static_cast<size_t>(m_nWidth) * 3);
  Unlock();
  return TRUE;
}

BOOL CFilterDib::Draw(HDC hdc, const RECT& dest) {
  if (!m_hDib) return FALSE;
  const int w = std::min<int>(dest.right - dest.left, m_nWidth);
  const int h = std::min<int>(dest.bottom - dest.top, m_nHeight);
  if (m_rcSource.right <= m_rcSource.left || m_rcSource.bottom <= m_rcSource.top) m_rcSource = RECT{0, 0, w, h};
  const RECT to{dest.left, dest.top, dest.left + w, dest.top + h};
  return DrawDib(hdc, to, m_rcSource);
}

int CFilterDib::DrawDib(HDC hdc, const RECT& dest, const RECT& src) {
  if (!m_hDrawDib) m_hDrawDib = DrawDibOpen();
  if (!m_hDrawDib) return FALSE;
  BYTE* bits = Lock();
  if (!bits) return FALSE;
  // Lock returns the first pixel; the header DrawDibDraw needs lies directly before it.
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(bits - sizeof(BITMAPINFOHEADER));
  const BOOL done =
      DrawDibDraw(m_hDrawDib, hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, bih, bits,
                  src.left, src.top, src.right - src.left, src.bottom - src.top, m_bFirstDraw ? 0 : DDF_SAME_DRAW);
  // Later draws pass DDF_SAME_DRAW, which reuses the parameters of the previous draw. Create and
  // SetFirstDraw switch back to a full draw.
  m_bFirstDraw = 0;
  Unlock();
  return done;
}
