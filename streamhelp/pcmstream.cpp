#include "streamhelp/pcmstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/kernel/tempfile.h"

namespace {

constexpr char kStreamName[] = "Zibbo's Audio Stream";
constexpr LONG kFormatRead = sizeof(WAVEFORMATEX);    // 18: with the extra-size word
constexpr LONG kFormatWrite = sizeof(PCMWAVEFORMAT);  // 16: without it

LPPCMSTREAM allocRecord() {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(PCMSTREAM));
  if (!h) return nullptr;
  auto* ps = static_cast<LPPCMSTREAM>(GlobalLock(h));
  if (!ps) GlobalFree(h);
  return ps;
}

void freeRecord(LPPCMSTREAM ps) {
  HGLOBAL h = GlobalHandle(ps);
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
}

// The format's frame size, or 0 when the format cannot be read frame by frame: no channels or
// bits, a size beyond 16 bits, or a block alignment that differs from it (a read of n frames
// takes n block alignments of bytes).
WORD frameSizeOf(const WAVEFORMATEX& wfx) {
  uint32_t cb = (uint32_t{wfx.wBitsPerSample} + 7) / 8 * wfx.nChannels;
  if (cb == 0 || cb > 0xFFFF || cb != wfx.nBlockAlign) return 0;
  return static_cast<WORD>(cb);
}

// Reads the stream's format at position 0 into a zero-filled record.
bool readFormat(PAVISTREAM pavi, WAVEFORMATEX* wfx) {
  std::memset(wfx, 0, sizeof *wfx);
  LONG cb = kFormatRead;
  return AVIStreamReadFormat(pavi, 0, wfx, &cb) == AVIERR_OK;
}

LONG clampPosition(int64_t pos, LONG length) {
  if (pos > length) pos = length;
  if (pos < 0) pos = 0;
  return static_cast<LONG>(pos);
}

LONG lengthOf(const PCMSTREAM& ps) { return static_cast<LONG>(std::min<DWORD>(ps.info.dwLength, 0x7FFFFFFF)); }

}  // namespace

LONG _STREAMOPEN(PAVISTREAM stream, LPPCMSTREAM* out) {
  if (!out) return EFFERR_NOMEMORY;
  *out = nullptr;
  LPPCMSTREAM ps = allocRecord();
  if (!ps) return EFFERR_NOMEMORY;
  ps->fOwned = 0;
  ps->szTempFile[0] = 0;
  ps->pfile = nullptr;
  ps->pavi = stream;
  LONG result = EFFERR_OK;
  if (!stream || AVIStreamInfo(stream, &ps->info, AVISTREAMINFO_PLATFORM_SIZE) != AVIERR_OK)
    result = EFFERR_STREAMINFO;
  else if (!readFormat(stream, &ps->wfx))
    result = EFFERR_READFORMAT;
  else if (ps->wfx.wFormatTag != WAVE_FORMAT_PCM)
    result = EFFERR_NOTPCM;
  else if ((ps->cbFrame = frameSizeOf(ps->wfx)) == 0)
    result = EFFERR_LAYOUT;
  if (result != EFFERR_OK) {
    _STREAMCLOSE(ps);
    return result;
  }
  ps->lPos = 0;
  *out = ps;
  return EFFERR_OK;
}

LONG _STREAMCREATE(PAVISTREAM source, LPPCMSTREAM* out, LPWAVEFORMATEX format) {
  if (!out) return EFFERR_NOMEMORY;
  LPPCMSTREAM ps = nullptr;
  LONG result = _STREAMOPEN(source, &ps);
  *out = nullptr;
  if (result != EFFERR_OK) return result;
  ps->fOwned = 1;
  ps->pavi = nullptr;

  // A fresh file of our own: created exclusively in the private temporary directory, so that no
  // other file (an earlier output that an edited stream still reads, a planted link) is opened.
  std::string path = kv::CreateTempFile("afx", ".wav");
  if (path.empty() || path.size() >= sizeof ps->szTempFile) {
    if (!path.empty()) std::remove(path.c_str());
    result = EFFERR_TEMPFILE;
  } else {
    std::memcpy(ps->szTempFile, path.c_str(), path.size() + 1);
    if (AVIFileOpen(&ps->pfile, ps->szTempFile, OF_CREATE | OF_READWRITE, nullptr) != AVIERR_OK) {
      ps->pfile = nullptr;
      result = EFFERR_TEMPFILE;
    }
  }
  if (result == EFFERR_OK) {
    std::memset(ps->info.szName, 0, sizeof ps->info.szName);
    std::memcpy(ps->info.szName, kStreamName, sizeof kStreamName);
    if (AVIFileCreateStream(ps->pfile, &ps->pavi, &ps->info) != AVIERR_OK) {
      ps->pavi = nullptr;
      result = EFFERR_CREATESTREAM;
    }
  }
  if (result == EFFERR_OK) {
    PCMWAVEFORMAT pcm{};
    std::memcpy(&pcm, format ? format : &ps->wfx, sizeof pcm);
    if (AVIStreamSetFormat(ps->pavi, 0, &pcm, kFormatWrite) != AVIERR_OK) result = EFFERR_SETFORMAT;
  }
  if (result == EFFERR_OK && AVIStreamInfo(ps->pavi, &ps->info, AVISTREAMINFO_PLATFORM_SIZE) != AVIERR_OK)
    result = EFFERR_STREAMINFO;
  if (result == EFFERR_OK && !readFormat(ps->pavi, &ps->wfx)) result = EFFERR_READFORMAT;
  if (result == EFFERR_OK && ps->wfx.wFormatTag != WAVE_FORMAT_PCM) result = EFFERR_NOTPCM;
  if (result == EFFERR_OK && (ps->cbFrame = frameSizeOf(ps->wfx)) == 0) result = EFFERR_LAYOUT;
  if (result != EFFERR_OK) {
    _STREAMCLOSE(ps);
    return result;
  }
  ps->lPos = 0;
  *out = ps;
  return EFFERR_OK;
}

LONG _STREAMCLOSE(LPPCMSTREAM ps) {
  if (!ps) return EFFERR_OK;
  if (ps->fOwned) {
    if (ps->pavi) AVIStreamRelease(ps->pavi);
    ps->pavi = nullptr;
    if (ps->pfile) AVIFileRelease(ps->pfile);
    ps->pfile = nullptr;
  }
  freeRecord(ps);
  return EFFERR_OK;
}

LONG _STREAMSEEK(LPPCMSTREAM ps, LONG offset, int origin) {
  if (!ps) return 0;
  const LONG length = lengthOf(*ps);
  int64_t pos = ps->lPos;
  switch (origin) {
    case STREAMSEEK_SET:
      pos = offset;
      break;
    case STREAMSEEK_CUR:
      pos = int64_t{ps->lPos} + offset;
      break;
    case STREAMSEEK_END:
      pos = int64_t{length} - offset;
      break;
    default:
      break;
  }
  ps->lPos = clampPosition(pos, length);
  return ps->lPos;
}

LONG _STREAMREAD(LPPCMSTREAM ps, void* buffer, LONG frames) {
  if (!ps || !buffer || frames <= 0 || ps->cbFrame == 0) return 0;
  LONG n = std::min<int64_t>(frames, int64_t{lengthOf(*ps)} - ps->lPos);
  n = std::min<LONG>(n, 0x7FFFFFFF / ps->cbFrame);  // the byte count must fit 32 bits
  if (n <= 0) return 0;
  LONG read = 0;
  if (AVIStreamRead(ps->pavi, ps->lPos, n, buffer, n * ps->cbFrame, nullptr, &read) != AVIERR_OK) return 0;
  // A reader that claims more than it was asked for is taken at the count asked.
  read = std::clamp<LONG>(read, 0, n);
  ps->lPos += read;
  return read;
}

LONG _STREAMWRITE(LPPCMSTREAM ps, void* buffer, LONG frames) {
  if (!ps || frames < 0 || ps->cbFrame == 0 || frames > 0x7FFFFFFF / ps->cbFrame) return 0;
  LONG written = 0;
  HRESULT hr = AVIStreamWrite(ps->pavi, ps->lPos, frames, buffer, frames * ps->cbFrame, 0, &written, nullptr);
  LONG result = 0;
  if (hr == AVIERR_OK && written == frames) {
    ps->lPos += frames;
    result = frames;
  }
  AVIStreamInfo(ps->pavi, &ps->info, AVISTREAMINFO_PLATFORM_SIZE);
  return result;
}

LONG _STREAMPASTE(LPPCMSTREAM dst, LPPCMSTREAM src, LONG position, LONG length, LONG sourceStart, LONG sourceLength) {
  if (!dst || !src) return EFFERR_PASTE;
  const LONG total = lengthOf(*dst);
  // The range is held to the destination, so that a range reaching past its end replaces only
  // what is there.
  position = clampPosition(position, total);
  if (length == -1 || length > total - position) length = total - position;
  if (length < 0) length = 0;
  // Replacing the whole of a non-empty destination: keep its first frame until the new frames
  // stand behind it, so the stream is never empty.
  const bool whole = total > 0 && position == 0 && length == total;
  if (whole) {
    position = 1;
    length -= 1;
  }
  if (length > 0) {
    LONG start = position, len = length;
    PAVISTREAM cut = nullptr;
    if (EditStreamCut(dst->pavi, &start, &len, &cut) != AVIERR_OK) return EFFERR_CUT;
    if (cut) AVIStreamRelease(cut);
  }
  LONG pos = position, len = 0;
  if (EditStreamPaste(dst->pavi, &pos, &len, src->pavi, sourceStart, sourceLength) != AVIERR_OK) return EFFERR_PASTE;
  if (whole) {
    LONG start = 0, one = 1;
    PAVISTREAM cut = nullptr;
    if (EditStreamCut(dst->pavi, &start, &one, &cut) != AVIERR_OK) return EFFERR_CUT;
    if (cut) AVIStreamRelease(cut);
  }
  if (AVIStreamInfo(dst->pavi, &dst->info, AVISTREAMINFO_PLATFORM_SIZE) != AVIERR_OK) return EFFERR_STREAMINFO;
  dst->lPos = clampPosition(dst->lPos, lengthOf(*dst));
  return EFFERR_OK;
}

LONG _STREAMSAMEFORMAT(PAVISTREAM a, PAVISTREAM b, int16_t* same) {
  if (same) *same = 0;
  WAVEFORMATEX fa, fb;
  if (!a || !b || !readFormat(a, &fa) || !readFormat(b, &fb)) return EFFERR_READFORMAT;
  if (same && fa.wFormatTag == fb.wFormatTag && fa.nChannels == fb.nChannels &&
      fa.nSamplesPerSec == fb.nSamplesPerSec && fa.wBitsPerSample == fb.wBitsPerSample)
    *same = 1;
  return EFFERR_OK;
}

LONG _STREAMPASTETEST(PAVISTREAM dst, PAVISTREAM src) {
  PAVISTREAM copy = nullptr;
  if (!dst || CreateEditableStream(&copy, dst) != AVIERR_OK || !copy) return EFFERR_EDITABLE;
  LONG pos = 0, len = 0;
  LONG result = EditStreamPaste(copy, &pos, &len, src, 0, 1) == AVIERR_OK ? EFFERR_OK : EFFERR_PASTE;
  AVIStreamRelease(copy);
  return result;
}
