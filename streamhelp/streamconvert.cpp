/*
 * Converts a range of an audio stream to another PCM format through the ACM and leaves the result
 * in a new temporary-file stream. The caller's buffer is split in two: source frames are read into
 * the first half, converted into the second and appended to the output. A single status code gates
 * each stage, so after a failure the later stages are skipped but the records are still closed and
 * the last report is still sent.
 */
#include "streamhelp/streamconvert.h"

#include <algorithm>
#include <cstring>

#include "platform/acm/msacm.h"
#include "streamhelp/muldiv.h"
#include "streamhelp/pcmstream.h"
#include "streamhelp/progressinfo.h"
#include "streamhelp/report.h"

namespace {

constexpr char kCaption[] = "Converting stream...";
constexpr DWORD kHeaderSize = 84;

// The open conversion: closed on every path that leaves it open.
struct AcmStream {
  HACMSTREAM has = nullptr;
  ~AcmStream() {
    if (has) acmStreamClose(has, 0);
  }
};

}  // namespace

LONG _STREAMCONVERT(PAVISTREAM source, LONG start, LONG length, LPWAVEFORMATEX format, PAVISTREAM* result, void* buffer,
                    LONG bufferSize, HWND window, UINT message, WPARAM wParam) {
  // The one exit that sends no report and leaves *result untouched; after it, *result is NULL
  // unless the conversion succeeds.
  if (!source) return EFFERR_NOSOURCE;

  PROGRESSINFO progress{};
  std::memcpy(progress.szText, kCaption, sizeof kCaption);
  kv::sndweave::Report(window, message, wParam, progress);
  int lastPercent = 0;

  if (result) *result = nullptr;
  LPPCMSTREAM in = nullptr;
  LPPCMSTREAM out = nullptr;
  AcmStream acm;
  LONG code = _STREAMOPEN(source, &in);
  if (code == EFFERR_OK && length == -1) length = static_cast<LONG>(std::min<DWORD>(in->info.dwLength, 0x7FFFFFFF));
  // A range before the stream's start cannot be read: refused rather than read from frame 0.
  if (code == EFFERR_OK && (start < 0 || length < 0)) code = EFFERR_READ;
  // Only PCM is stored frame by frame; another destination would be written with a cut format.
  if (code == EFFERR_OK && (!format || format->wFormatTag != WAVE_FORMAT_PCM)) code = EFFERR_NOTPCM;
  if (code == EFFERR_OK) code = _STREAMCREATE(source, &out, format);
  if (code == EFFERR_OK && acmStreamOpen(&acm.has, nullptr, &in->wfx, format, nullptr, 0, 0,
                                         ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
    acm.has = nullptr;
    code = EFFERR_ACMOPEN;
  }

  const LONG half = bufferSize / 2;
  auto* source8 = static_cast<BYTE*>(buffer);
  // Half the buffer must hold at least one source frame and its conversion.
  if (code == EFFERR_OK && (!buffer || half < in->cbFrame || half < out->cbFrame)) code = EFFERR_NOMEMORY;
  DWORD sourceBytes = 0;
  if (code == EFFERR_OK &&
      acmStreamSize(acm.has, static_cast<DWORD>(half), &sourceBytes, ACM_STREAMSIZEF_DESTINATION) != MMSYSERR_NOERROR)
    code = EFFERR_ACMSIZE;
  if (code == EFFERR_OK) {
    // The ACM's answer is capped because the source has only its own half. With half = 4096 at one
    // rate in mono, 16 to 8 bits could use 8192 source bytes but gets 4096, or 2048 frames a
    // chunk.
    sourceBytes = std::min<DWORD>(sourceBytes, static_cast<DWORD>(half));
    if (sourceBytes / in->cbFrame == 0) code = EFFERR_NOMEMORY;
  }

  if (code == EFFERR_OK) {
    ACMSTREAMHEADER header{};
    header.cbStruct = kHeaderSize;
    header.pbSrc = source8;
    header.cbSrcLength = sourceBytes;
    header.pbDst = source8 + half;
    header.cbDstLength = static_cast<DWORD>(half);
    if (acmStreamPrepareHeader(acm.has, &header, 0) != MMSYSERR_NOERROR) code = EFFERR_ACMPREPARE;

    if (code == EFFERR_OK) {
      const LONG framesPerChunk = static_cast<LONG>(sourceBytes / in->cbFrame);
      _STREAMSEEK(in, start, STREAMSEEK_SET);
      LONG remaining = length;
      // START goes with the first chunk and END with the last; a range that fits one chunk gets
      // both in the same call.
      DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START;
      while (remaining > 0) {
        const LONG n = std::min(framesPerChunk, remaining);
        header.cbSrcLength = static_cast<DWORD>(n) * in->cbFrame;
        if (_STREAMREAD(in, source8, n) != n) {
          code = EFFERR_READ;
          break;
        }
        remaining -= n;
        if (remaining == 0) flags = (flags | ACM_STREAMCONVERTF_END) & ~DWORD{ACM_STREAMCONVERTF_BLOCKALIGN};
        if (acmStreamConvert(acm.has, &header, flags) != MMSYSERR_NOERROR) {
          code = EFFERR_ACMCONVERT;
          break;
        }
        flags = 0;
        const LONG framesOut = static_cast<LONG>(header.cbDstLengthUsed / out->cbFrame);
        if (_STREAMWRITE(out, header.pbDst, framesOut) != framesOut) {
          code = EFFERR_WRITE;
          break;
        }
        if (message) {
          // With 300 of 1200 frames remaining this is 100 - 25 = 75. The loop runs only for a
          // positive length, so the divisor is never 0.
          const int percent = 100 - MULDIV32(remaining, 100, length);
          if (percent != lastPercent) {
            lastPercent = percent;
            progress.nPercent = static_cast<int16_t>(percent);
            kv::sndweave::Report(window, message, wParam, progress);
          }
        }
      }
      // The last chunk may have shortened this length, and the ACM expects the prepared length
      // back when the header is unprepared.
      header.cbSrcLength = sourceBytes;
      if (acmStreamUnprepareHeader(acm.has, &header, 0) != MMSYSERR_NOERROR) code = EFFERR_ACMUNPREPARE;
    }
    // Closed here rather than left to the destructor so that a failure reaches the caller;
    // clearing the handle prevents a second close.
    const MMRESULT closed = acmStreamClose(acm.has, 0);
    acm.has = nullptr;
    if (closed != MMSYSERR_NOERROR) code = EFFERR_ACMCLOSE;
  }

  if (code == EFFERR_OK) {
    // The caller gets the stream; the stream keeps its file, so the record's file reference goes.
    out->fOwned = 0;
    if (result) {
      *result = out->pavi;
    } else {
      AVIStreamRelease(out->pavi);
    }
    if (out->pfile) AVIFileRelease(out->pfile);
    out->pfile = nullptr;
  }
  _STREAMCLOSE(in);
  _STREAMCLOSE(out);
  // Sent after failures as well, so 100 means finished, not succeeded.
  progress.nPercent = 100;
  kv::sndweave::Report(window, message, wParam, progress);
  return code;
}
