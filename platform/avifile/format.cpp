/*
 * Decides whether a stream format is usable and derives from it the sizes and keys that other code
 * compares. Each check rejects a record that is too short or too long, copies its header out and
 * tests the fields before it computes with them. The video check may also lengthen the format it
 * is given, while the audio check leaves its argument alone. The frame size and colour count
 * functions serve the video check and can be used on a header alone.
 */
#include "platform/avifile/format.h"

#include <cstdlib>
#include <cstring>

#include "platform/avifile/avifile.h"

namespace kv::avi {

uint32_t ColorEntries(const BITMAPINFOHEADER& bih) {
  if (bih.biClrUsed) return bih.biClrUsed;
  return bih.biBitCount <= 8 ? 1u << bih.biBitCount : 0;
}

// Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4 words, so
// 16 bytes. A negative height only turns the row order round, hence the absolute value.
uint64_t DibImageBytes(const BITMAPINFOHEADER& bih) {
  if (bih.biCompression != BI_RGB && bih.biCompression != BI_BITFIELDS) return 0;
  uint64_t row = ((static_cast<uint64_t>(bih.biWidth) * bih.biBitCount + 31) / 32) * 4;
  return row * static_cast<uint64_t>(std::llabs(bih.biHeight));
}

HRESULT CheckVideoFormat(Bytes& format) {
  if (format.size() < sizeof(BITMAPINFOHEADER) || format.size() > kMaxFormatBytes) return AVIERR_BADFORMAT;
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, format.data(), sizeof bih);
  if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biSize > format.size()) return AVIERR_BADFORMAT;
  if (bih.biWidth <= 0 || bih.biWidth > kMaxFrameSide) return AVIERR_BADFORMAT;
  if (bih.biHeight == 0 || bih.biHeight < -kMaxFrameSide || bih.biHeight > kMaxFrameSide) return AVIERR_BADFORMAT;
  size_t tableAt = bih.biSize;
  switch (bih.biCompression) {
    case BI_RGB:
      if (bih.biBitCount != 1 && bih.biBitCount != 4 && bih.biBitCount != 8 && bih.biBitCount != 16 &&
          bih.biBitCount != 24 && bih.biBitCount != 32)
        return AVIERR_BADFORMAT;
      break;
    case BI_RLE8:
      if (bih.biBitCount != 8) return AVIERR_BADFORMAT;
      break;
    case BI_RLE4:
      if (bih.biBitCount != 4) return AVIERR_BADFORMAT;
      break;
    case BI_BITFIELDS:
      if (bih.biBitCount != 16 && bih.biBitCount != 32) return AVIERR_BADFORMAT;
      // With a longer header the masks are taken to lie inside biSize, so the table position stays
      // where it is.
      if (bih.biSize == sizeof(BITMAPINFOHEADER)) {  // the three masks follow the header
        if (format.size() < tableAt + 12) return AVIERR_BADFORMAT;
        tableAt += 12;
      }
      break;
    default:
      // DibImageBytes gives 0 for these formats, so the size check after the switch cannot stop
      // them; the pixel count is bounded here instead.
      if (bih.biBitCount > 64) return AVIERR_BADFORMAT;
      if (static_cast<uint64_t>(bih.biWidth) * static_cast<uint64_t>(std::llabs(bih.biHeight)) > kMaxFrameBytes)
        return AVIERR_BADFORMAT;
      break;
  }
  if (bih.biClrUsed > 256 || (bih.biBitCount <= 8 && bih.biClrUsed > (1u << bih.biBitCount))) return AVIERR_BADFORMAT;
  if (DibImageBytes(bih) > kMaxFrameBytes) return AVIERR_BADFORMAT;
  size_t table = static_cast<size_t>(ColorEntries(bih)) * sizeof(RGBQUAD);
  // An 8-bit format of just 40 bytes with biClrUsed 0 asks for 256 entries, 1024 bytes, and grows
  // to 1064.
  if (format.size() < tableAt + table) format.resize(tableAt + table, 0);
  return S_OK;
}

HRESULT CheckAudioFormat(const Bytes& format) {
  if (format.size() < sizeof(WAVEFORMAT) || format.size() > kMaxFormatBytes) return AVIERR_BADFORMAT;
  WAVEFORMATEX wf{};
  // A record may be shorter than WAVEFORMATEX; the fields it lacks stay zero.
  std::memcpy(&wf, format.data(), std::min(format.size(), sizeof wf));
  if (wf.nChannels == 0 || wf.nChannels > kMaxChannels) return AVIERR_BADFORMAT;
  if (wf.nSamplesPerSec == 0 || wf.nSamplesPerSec > kMaxSampleRate) return AVIERR_BADFORMAT;
  if (wf.nBlockAlign == 0) return AVIERR_BADFORMAT;
  if (wf.wFormatTag == WAVE_FORMAT_PCM) {
    if (format.size() < sizeof(PCMWAVEFORMAT)) return AVIERR_BADFORMAT;
    if (wf.wBitsPerSample != 8 && wf.wBitsPerSample != 16 && wf.wBitsPerSample != 24 && wf.wBitsPerSample != 32)
      return AVIERR_BADFORMAT;
    if (wf.nBlockAlign != wf.nChannels * (wf.wBitsPerSample / 8)) return AVIERR_BADFORMAT;
  } else if (format.size() >= sizeof(WAVEFORMATEX) && sizeof(WAVEFORMATEX) + wf.cbSize > format.size()) {
    return AVIERR_BADFORMAT;
  }
  return S_OK;
}

AudioKey AudioKeyOf(const Bytes& format) {
  WAVEFORMATEX wf{};
  std::memcpy(&wf, format.data(), std::min(format.size(), sizeof wf));
  AudioKey k{wf.wFormatTag, wf.nChannels, wf.nBlockAlign, 0, wf.nSamplesPerSec};
  // A bare WAVEFORMAT has no bits field, so PCM derives it: block alignment 4 with 2 channels
  // gives 16. Other tags keep 0.
  if (format.size() >= sizeof(PCMWAVEFORMAT))
    k.bits = wf.wBitsPerSample;
  else if (wf.wFormatTag == WAVE_FORMAT_PCM && wf.nChannels)
    k.bits = static_cast<WORD>(wf.nBlockAlign * 8 / wf.nChannels);
  return k;
}

bool SameFrameSize(const Bytes& a, const Bytes& b) {
  if (a.size() < sizeof(BITMAPINFOHEADER) || b.size() < sizeof(BITMAPINFOHEADER)) return false;
  return Bih(a).biWidth == Bih(b).biWidth && std::abs(Bih(a).biHeight) == std::abs(Bih(b).biHeight);
}

}  // namespace kv::avi
