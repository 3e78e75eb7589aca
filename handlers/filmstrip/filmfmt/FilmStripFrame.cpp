/*
 * Holds a frame's pixels in a global memory block that stays locked while the frame owns it, and
 * converts them to and from 24-bit DIBs. Size alone allocates, and it keeps m_data null whenever
 * the frame has no pixels, which the other methods rely on. Converting turns the row order over
 * and swaps red and blue.
 */
#include "handlers/filmstrip/filmfmt/FilmStripFrame.h"

#include "platform/kernel/memory.h"

FilmPixel Value(BYTE red, BYTE green, BYTE blue, BYTE alpha) { return FilmPixel{red, green, blue, alpha}; }

FilmStripFrame::FilmStripFrame(SHORT width, SHORT height) : m_width(0), m_height(0), m_data(nullptr) {
  Size(width, height);
}

FilmStripFrame::~FilmStripFrame() { freeData(); }

void FilmStripFrame::freeData() {
  if (m_data) {
    // Only the locked pointer is kept, so the handle is recovered from it.
    HGLOBAL block = GlobalHandle(m_data);
    GlobalUnlock(block);
    GlobalFree(block);
    m_data = nullptr;
  }
}

BOOL FilmStripFrame::Size(SHORT width, SHORT height) {
  if (width < 0 || height < 0) width = height = 0;
  unsigned long long bytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4;
  // Only the byte count is compared: going from 160 x 120 to 120 x 160 keeps the 76800-byte block
  // and its old contents.
  if (m_data && bytes == Bytes()) {  // the block fits as it is
    m_width = width;
    m_height = height;
    return TRUE;
  }
  freeData();
  m_width = m_height = 0;
  // The upper limit keeps Bytes() within the signed LONG that mmioRead and mmioWrite take.
  if (bytes == 0 || bytes > 0x7FFFFFFFull) return FALSE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes));
  if (!block) return FALSE;
  m_data = static_cast<FilmPixel*>(GlobalLock(block));
  m_width = width;
  m_height = height;
  return TRUE;
}

LONG FilmStripFrame::Read(HMMIO file) {
  if (!m_data) return 0;
  return mmioRead(file, reinterpret_cast<HPSTR>(m_data), static_cast<LONG>(Bytes()));
}

LONG FilmStripFrame::Write(HMMIO file) {
  if (!m_data || Bytes() == 0) return 0;
  return mmioWrite(file, reinterpret_cast<const char*>(m_data), static_cast<LONG>(Bytes()));
}

void FilmStripFrame::Fill(FilmPixel pixel) {
  // An empty frame gives n = 0, so the null m_data is not touched.
  size_t n = static_cast<size_t>(m_width) * m_height;
  for (size_t i = 0; i < n; ++i) m_data[i] = pixel;
}

// Null for a point outside the frame; the setter below relies on this to ignore such points.
FilmPixel* FilmStripFrame::Pixel(SHORT x, SHORT y) {
  if (!m_data || x < 0 || y < 0 || x >= m_width || y >= m_height) return nullptr;
  return m_data + x + static_cast<size_t>(y) * m_width;
}

void FilmStripFrame::Pixel(SHORT x, SHORT y, FilmPixel pixel) {
  if (FilmPixel* p = Pixel(x, y)) *p = pixel;
}

FilmStripFrame& FilmStripFrame::operator=(CMDib& dib) {
  LONG w = dib.Width(), h = dib.Height();
  // Size stands last so that the casts to SHORT happen only after the range tests.
  if (dib.BitCount() != 24 || !dib.Bitmap() || w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF ||
      !Size(static_cast<SHORT>(w), static_cast<SHORT>(h))) {
    Size(0, 0);
    return *this;
  }
  for (LONG i = 0; i < h; ++i) {  // DIB rows are stored bottom-up
    // With h = 120, film row 0 comes from DIB row 119.
    const BYTE* src = dib.Pixel(0, h - 1 - i);
    FilmPixel* dst = m_data + static_cast<size_t>(i) * w;
    for (LONG x = 0; x < w; ++x, src += 3) dst[x] = Value(src[2], src[1], src[0], 0);
  }
  return *this;
}

BOOL FilmStripFrame::CopyTo(CMDib& dib) {
  if (!m_data || !dib.Size(m_width, m_height, 24) || !dib.Bitmap()) return FALSE;
  for (LONG i = 0; i < m_height; ++i) {
    const FilmPixel* src = m_data + static_cast<size_t>(i) * m_width;
    // The pointer is fetched anew for each row because DIB rows are padded to 4 bytes: 5 pixels
    // take 15 bytes but occupy 16.
    BYTE* dst = dib.Pixel(0, m_height - 1 - i);
    for (LONG x = 0; x < m_width; ++x, dst += 3) {
      dst[0] = src[x].m_blue;
      dst[1] = src[x].m_green;
      dst[2] = src[x].m_red;
    }
  }
  return TRUE;
}
