// One frame of a filmstrip: width x height pixels of 4 bytes, top row first.
#pragma once

#include "handlers/filmstrip/cmdib/CMDib.h"
#include "platform/kernel/windef.h"
#include "platform/mmsystem/mmio.h"

struct FilmPixel {
  BYTE m_red;
  BYTE m_green;
  BYTE m_blue;
  BYTE m_alpha;
};
static_assert(sizeof(FilmPixel) == 4);

FilmPixel Value(BYTE red, BYTE green, BYTE blue, BYTE alpha);

class FilmStripFrame {
 public:
  explicit FilmStripFrame(SHORT width = 0, SHORT height = 0);
  virtual ~FilmStripFrame();
  FilmStripFrame(const FilmStripFrame&) = delete;
  FilmStripFrame& operator=(const FilmStripFrame&) = delete;

  // Makes the frame width x height; TRUE when it has pixels. The block is kept when its size
  // stays the same; a size that cannot be had leaves an empty 0 x 0 frame.
  BOOL Size(SHORT width, SHORT height);
  LONG Read(HMMIO file);
  LONG Write(HMMIO file);
  void Fill(FilmPixel pixel);
  FilmPixel* Pixel(SHORT x, SHORT y);
  void Pixel(SHORT x, SHORT y, FilmPixel pixel);

  // Takes a 24-bit DIB's pixels: bytes blue, green, red become red, green, blue; alpha is 0.
  // Any other DIB leaves an empty frame.
  FilmStripFrame& operator=(CMDib& dib);
  // Makes the DIB 24 bits deep at the frame's size and copies the pixels into it.
  BOOL CopyTo(CMDib& dib);

  SHORT Width() const { return m_width; }
  SHORT Height() const { return m_height; }
  DWORD Bytes() const { return static_cast<DWORD>(m_width) * static_cast<DWORD>(m_height) * sizeof(FilmPixel); }

 private:
  void freeData();

  SHORT m_width;
  SHORT m_height;
  FilmPixel* m_data;
};
