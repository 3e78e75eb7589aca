// Audio conversion streams: PCM to PCM at 8 or 16 bits, one or two channels, any rates.
#pragma once

#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"

typedef UINT MMRESULT;
typedef uintptr_t DWORD_PTR;

// Result codes shared with the rest of the multimedia layer.
#ifndef MMSYSERR_NOERROR
#define MMSYSERR_NOERROR 0
#endif
#ifndef MMSYSERR_ERROR
#define MMSYSERR_ERROR 1
#endif
#ifndef MMSYSERR_INVALHANDLE
#define MMSYSERR_INVALHANDLE 5
#endif
#ifndef MMSYSERR_NOMEM
#define MMSYSERR_NOMEM 7
#endif
#ifndef MMSYSERR_NOTSUPPORTED
#define MMSYSERR_NOTSUPPORTED 8
#endif
#ifndef MMSYSERR_INVALFLAG
#define MMSYSERR_INVALFLAG 10
#endif
#ifndef MMSYSERR_INVALPARAM
#define MMSYSERR_INVALPARAM 11
#endif

#define ACMERR_BASE 512
#define ACMERR_NOTPOSSIBLE (ACMERR_BASE + 0)
#define ACMERR_BUSY (ACMERR_BASE + 1)
#define ACMERR_UNPREPARED (ACMERR_BASE + 2)
#define ACMERR_CANCELED (ACMERR_BASE + 3)

DECLARE_HANDLE(HACMDRIVER);
DECLARE_HANDLE(HACMSTREAM);
typedef HACMSTREAM* LPHACMSTREAM;

struct WAVEFILTER {
  DWORD cbStruct;
  DWORD dwFilterTag;
  DWORD fdwFilter;
  DWORD dwReserved[5];
};
typedef WAVEFILTER* LPWAVEFILTER;

#define ACM_STREAMOPENF_QUERY 0x00000001
#define ACM_STREAMOPENF_ASYNC 0x00000002
#define ACM_STREAMOPENF_NONREALTIME 0x00000004

#define ACM_STREAMSIZEF_SOURCE 0x00000000
#define ACM_STREAMSIZEF_DESTINATION 0x00000001
#define ACM_STREAMSIZEF_QUERYMASK 0x0000000F

#define ACM_STREAMCONVERTF_BLOCKALIGN 0x00000004
#define ACM_STREAMCONVERTF_START 0x00000010
#define ACM_STREAMCONVERTF_END 0x00000020

#define ACMSTREAMHEADER_STATUSF_DONE 0x00010000
#define ACMSTREAMHEADER_STATUSF_PREPARED 0x00020000
#define ACMSTREAMHEADER_STATUSF_INQUEUE 0x00100000

// 84 bytes, as callers fill in cbStruct. The driver's reserved area is not used.
#pragma pack(push, 4)
struct ACMSTREAMHEADER {
  DWORD cbStruct;
  DWORD fdwStatus;
  DWORD_PTR dwUser;
  LPBYTE pbSrc;
  DWORD cbSrcLength;
  DWORD cbSrcLengthUsed;
  DWORD_PTR dwSrcUser;
  LPBYTE pbDst;
  DWORD cbDstLength;
  DWORD cbDstLengthUsed;
  DWORD_PTR dwDstUser;
  DWORD dwReservedDriver[5];
};
#pragma pack(pop)
static_assert(sizeof(ACMSTREAMHEADER) == 84);
typedef ACMSTREAMHEADER* LPACMSTREAMHEADER;

// Opens a conversion from one PCM format to another. had and pwfltr must be NULL; fdwOpen takes
// ACM_STREAMOPENF_QUERY (check only, phas may be NULL) and ACM_STREAMOPENF_NONREALTIME.
// Anything but PCM at 8/16 bits and 1/2 channels gives ACMERR_NOTPOSSIBLE.
KVAPI MMRESULT acmStreamOpen(LPHACMSTREAM phas, HACMDRIVER had, LPWAVEFORMATEX pwfxSrc, LPWAVEFORMATEX pwfxDst,
                             LPWAVEFILTER pwfltr, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
KVAPI MMRESULT acmStreamClose(HACMSTREAM has, DWORD fdwClose);
// SOURCE: the destination bytes that cbInput source bytes can need at most, in any chunk.
// DESTINATION: the most source bytes, in whole frames, whose conversion fits in cbInput bytes.
// ACMERR_NOTPOSSIBLE when the answer would be 0.
KVAPI MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, LPDWORD pdwOutputBytes, DWORD fdwSize);
KVAPI MMRESULT acmStreamPrepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwPrepare);
// Fails with MMSYSERR_INVALPARAM when the buffers or their lengths differ from the prepared ones.
KVAPI MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwUnprepare);
// Converts every whole source frame that fits, carrying the resampler's state to the next call:
// the output is the same however the input is cut into chunks. START resets the state, END
// flushes the last frames.
KVAPI MMRESULT acmStreamConvert(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwConvert);
