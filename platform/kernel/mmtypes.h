// Multimedia records shared by AVI files, audio conversion and sound.
#pragma once

#include "platform/kernel/windef.h"

typedef DWORD FOURCC;
#define mmioFOURCC(c0, c1, c2, c3) \
  ((DWORD)(BYTE)(c0) | ((DWORD)(BYTE)(c1) << 8) | ((DWORD)(BYTE)(c2) << 16) | ((DWORD)(BYTE)(c3) << 24))

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 2)
struct WAVEFORMAT {  // 14 bytes
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
};
struct PCMWAVEFORMAT {  // 16 bytes
  WAVEFORMAT wf;
  WORD wBitsPerSample;
};
struct WAVEFORMATEX {  // 18 bytes, followed by cbSize bytes of extra format data
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMAT) == 14);
static_assert(sizeof(PCMWAVEFORMAT) == 16);
static_assert(sizeof(WAVEFORMATEX) == 18);

typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef PCMWAVEFORMAT* LPPCMWAVEFORMAT;
typedef WAVEFORMAT* LPWAVEFORMAT;
