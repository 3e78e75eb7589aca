// The 36-byte trailer of an Adobe Filmstrip file, big-endian in the file.
#pragma once

#include "platform/kernel/windef.h"
#include "platform/mmsystem/mmio.h"

#pragma pack(push, 1)
struct FilmStripHeaderData {
  char m_signature[4];  // "Rand"
  LONG m_numFrames;
  SHORT m_packing;
  SHORT m_reserved;
  SHORT m_width;
  SHORT m_height;
  SHORT m_leading;  // rows of gap after each frame
  SHORT m_framesPerSec;
  BYTE m_spare[16];
};
#pragma pack(pop)
static_assert(sizeof(FilmStripHeaderData) == 36);

WORD SwitchWordOrder(WORD w);
DWORD SwitchDWordOrder(DWORD d);

class FilmStripHeader {
 public:
  FilmStripHeader();
  virtual ~FilmStripHeader() = default;
  FilmStripHeader(const FilmStripHeader&) = default;
  FilmStripHeader& operator=(const FilmStripHeader& other) = default;

  // The file offset of a frame: frame x width x (height + leading) x 4, computed without
  // wrapping; 0xFFFFFFFF when it does not fit 32 bits.
  DWORD Position(LONG frame) const;
  // Reads the 36 bytes; the numbers are taken into host order only when all 36 arrived.
  LONG Read(HMMIO file);
  // Writes the 36 bytes in file order; the header itself stays in host order.
  LONG Write(HMMIO file) const;

  LONG NumFrames() const { return data.m_numFrames; }
  SHORT Width() const { return data.m_width; }
  SHORT Height() const { return data.m_height; }
  SHORT Leading() const { return data.m_leading; }
  SHORT Packing() const { return data.m_packing; }
  BOOL HasSignature() const;

  FilmStripHeaderData data;
};
