// SNDWEAVE's PCM stream helpers: a PCMSTREAM record wraps an AVIFile audio stream with its PCM
// format, its frame size, its stream information and a current position, so that an effect module
// can seek, read and write whole sample frames, make a temporary output stream in the same format,
// and paste that output over a range of the caller's editable stream.
//
// Positions and counts are sample frames (one sample of every channel), signed 32-bit.
#pragma once

#include <cstdint>

#include "platform/avifile/avifile.h"
#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"
#include "streamhelp/efferr.h"

#define PCMSTREAM_TEMPFILE 256

// Made by _STREAMOPEN or _STREAMCREATE in fixed global memory and freed only by _STREAMCLOSE.
// Modules built apart read wfx, cbFrame and info.dwLength directly: the fields and their order are
// part of the interface.
struct PCMSTREAM {
  int16_t fOwned;                       // nonzero: the record made the stream and file and releases them
  char szTempFile[PCMSTREAM_TEMPFILE];  // the temporary WAV file; empty for a wrapped stream
  LONG lPos;                            // current position, within 0 .. info.dwLength
  PAVIFILE pfile;                       // the temporary file; NULL for a wrapped stream
  PAVISTREAM pavi;                      // the stream read and written
  WAVEFORMATEX wfx;                     // the stream's format (always PCM)
  WORD cbFrame;                         // ((wBitsPerSample + 7) / 8) x nChannels
  AVISTREAMINFO info;                   // refreshed after every write and paste
};
typedef PCMSTREAM* LPPCMSTREAM;

// _STREAMSEEK origins.
#define STREAMSEEK_SET 0  // from the start
#define STREAMSEEK_CUR 1  // from the current position
#define STREAMSEEK_END 2  // back from the end: length - offset

// Wraps a stream of the caller in a record that does not own it. On failure *out is NULL.
// Refuses a format that is not PCM (EFFERR_NOTPCM) and one whose frame size is 0, does not fit
// 16 bits or differs from its block alignment (EFFERR_LAYOUT).
KVAPI LONG _STREAMOPEN(PAVISTREAM stream, LPPCMSTREAM* out);
// A new temporary WAV file "~afx*.wav" in the process's private temporary directory, created
// exclusively, with one stream that has the source's stream information (named "Zibbo's Audio
// Stream") and the given format, or the source's own when format is NULL. The record owns stream
// and file; the file itself stays on disk after the record is closed. On failure *out is NULL.
KVAPI LONG _STREAMCREATE(PAVISTREAM source, LPPCMSTREAM* out, LPWAVEFORMATEX format);
// Releases what the record owns and frees it; NULL does nothing. Always 0.
KVAPI LONG _STREAMCLOSE(LPPCMSTREAM ps);
// Moves the position by origin (other origins keep it), clamped to 0 .. info.dwLength; returns it.
KVAPI LONG _STREAMSEEK(LPPCMSTREAM ps, LONG offset, int origin);
// Reads up to `frames` frames (no more than remain) into buffer at the position and advances by
// the frames read, which are the result; 0 when the read fails.
KVAPI LONG _STREAMREAD(LPPCMSTREAM ps, void* buffer, LONG frames);
// Appends frames at the position; the frames written, or 0 on failure (the position stays).
KVAPI LONG _STREAMWRITE(LPPCMSTREAM ps, void* buffer, LONG frames);
// Replaces `length` frames of dst at `position` (-1: up to the end) with `sourceLength` frames of
// src from `sourceStart` (-1: all). dst's stream must be editable. Replacing the whole of dst
// keeps it from ever becoming empty in between.
KVAPI LONG _STREAMPASTE(LPPCMSTREAM dst, LPPCMSTREAM src, LONG position, LONG length, LONG sourceStart,
                        LONG sourceLength);
// *same = 1 when both formats agree in tag, channels, rate and bits (block alignment and byte
// rate are not compared), else 0.
KVAPI LONG _STREAMSAMEFORMAT(PAVISTREAM a, PAVISTREAM b, int16_t* same);
// 0 when src can be pasted into dst; tried on an editable copy, dst never changes.
KVAPI LONG _STREAMPASTETEST(PAVISTREAM dst, PAVISTREAM src);
