// Multimedia file I/O: buffered-file calls over plain files.
#pragma once

#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"

DECLARE_HANDLE(HMMIO);
typedef UINT MMRESULT;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_INVALPARAM 11

#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)
#define MMIOERR_PATHNOTFOUND (MMIOERR_BASE + 11)
#define MMIOERR_ACCESSDENIED (MMIOERR_BASE + 12)
#define MMIOERR_SHARINGVIOLATION (MMIOERR_BASE + 13)
#define MMIOERR_NETWORKERROR (MMIOERR_BASE + 14)
#define MMIOERR_TOOMANYOPENFILES (MMIOERR_BASE + 15)
#define MMIOERR_INVALIDFILE (MMIOERR_BASE + 16)

// mmioOpen flags. Access: one of READ, WRITE, READWRITE. The sharing modes are accepted and
// have no effect: POSIX files are not locked against other openers.
#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_COMPAT 0x00000000
#define MMIO_EXCLUSIVE 0x00000010
#define MMIO_DENYWRITE 0x00000020
#define MMIO_DENYREAD 0x00000030
#define MMIO_DENYNONE 0x00000040
#define MMIO_CREATE 0x00001000  // create the file, or truncate it to 0 bytes
#define MMIO_PARSE 0x00000100
#define MMIO_DELETE 0x00000200
#define MMIO_EXIST 0x00004000
#define MMIO_ALLOCBUF 0x00010000  // accepted: reads and writes go straight to the file
#define MMIO_GETTEMP 0x00020000

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

typedef LONG(CALLBACK* LPMMIOPROC)(LPSTR lpmmioinfo, UINT message, LPARAM lParam1, LPARAM lParam2);

// The open file's description. mmioOpen reads nothing from it and reports a failure's code in
// wErrorRet; custom I/O procedures and memory files are not provided.
struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  LPMMIOPROC pIOProc;
  UINT wErrorRet;
  HTASK htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;
  HPSTR pchEndRead;
  HPSTR pchEndWrite;
  LONG lBufOffset;
  LONG lDiskOffset;
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
};
typedef MMIOINFO* LPMMIOINFO;

// Opens a file; NULL on failure (the reason in info->wErrorRet when info is given).
KVAPI HMMIO mmioOpen(LPCSTR szFilename, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags);
// Bytes read (0 at the end of the file), or -1 on error.
KVAPI LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch);
// Bytes written, or -1 on error.
KVAPI LONG mmioWrite(HMMIO hmmio, const char* pch, LONG cch);
// The new position, or -1 when the position would be negative, past 2 GB, or the handle is bad.
KVAPI LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin);
KVAPI MMRESULT mmioClose(HMMIO hmmio, UINT wFlags);
