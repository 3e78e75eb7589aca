/*
 * Keeps the trailer in host order in memory and swaps its numbers on the way to and from the file.
 * Frame offsets are computed from the same fields, so they follow any change to the size or
 * leading at once.
 */
#include "handlers/filmstrip/filmfmt/FilmStripHeader.h"

#include <cstring>
#include <initializer_list>

WORD SwitchWordOrder(WORD w) { return static_cast<WORD>((w >> 8) | (w << 8)); }

// 0x12345678 becomes 0x78563412; swapping twice gives the value back, so one function serves both
// directions.
DWORD SwitchDWordOrder(DWORD d) { return (d >> 24) | ((d >> 8) & 0x0000FF00u) | ((d << 8) & 0x00FF0000u) | (d << 24); }

namespace {

// The numbers of the trailer swapped between host and file order (the file is big-endian).
FilmStripHeaderData Swapped(const FilmStripHeaderData& d) {
  // The copy carries the signature and spare bytes over unswapped.
  FilmStripHeaderData s = d;
  s.m_numFrames = static_cast<LONG>(SwitchDWordOrder(static_cast<DWORD>(d.m_numFrames)));
  for (SHORT FilmStripHeaderData::*field :
       {&FilmStripHeaderData::m_packing, &FilmStripHeaderData::m_reserved, &FilmStripHeaderData::m_width,
        &FilmStripHeaderData::m_height, &FilmStripHeaderData::m_leading, &FilmStripHeaderData::m_framesPerSec})
    s.*field = static_cast<SHORT>(SwitchWordOrder(static_cast<WORD>(d.*field)));
  return s;
}

}  // namespace

FilmStripHeader::FilmStripHeader() : data{} { std::memcpy(data.m_signature, "Rand", 4); }

DWORD FilmStripHeader::Position(LONG frame) const {
  long long p =
      static_cast<long long>(frame) * data.m_width * (static_cast<long long>(data.m_height) + data.m_leading) * 4;
  // Frame 2 at 160 x 120 without leading starts at 2 x 160 x 120 x 4 = 153600. A negative product
  // also gives 0xFFFFFFFF, which callers testing against an upper limit reject.
  return p < 0 || p > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(p);
}

LONG FilmStripHeader::Read(HMMIO file) {
  FilmStripHeaderData raw;
  LONG n = mmioRead(file, reinterpret_cast<HPSTR>(&raw), sizeof raw);
  // After a short read, data keeps its former values.
  if (n == static_cast<LONG>(sizeof raw)) data = Swapped(raw);
  return n;
}

LONG FilmStripHeader::Write(HMMIO file) const {
  FilmStripHeaderData raw = Swapped(data);
  return mmioWrite(file, reinterpret_cast<const char*>(&raw), sizeof raw);
}

BOOL FilmStripHeader::HasSignature() const { return std::memcmp(data.m_signature, "Rand", 4) == 0; }
