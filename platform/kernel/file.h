// Files: directory search with DOS wildcards, path splitting, OpenFile and the _l* file calls.
// Paths are native ('/' separates, no drives, names keep their case).
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/windef.h"

// Path limits. Where the platform's call takes no size, the caller's buffer must hold these.
#define _MAX_PATH 4096
#define _MAX_DRIVE 3
#define _MAX_DIR 4096
#define _MAX_FNAME 256
#define _MAX_EXT 256
#ifndef MAX_PATH
#define MAX_PATH _MAX_PATH
#endif

// File attributes.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02  // names starting with '.'
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// A directory search. A pattern is a folder (optional) and a DOS wildcard pattern: '*' matches any
// run of characters, '?' one character or none at the end of the name or extension part; names
// compare without case. The pattern and the name split at their last '.': "*.*" matches names
// without a dot too; a pattern without a dot matches against the whole name. Names come back
// sorted (byte order). Regular files (read-only ones too) are always found; directories only with
// _A_SUBDIR, names starting with '.' only with _A_HIDDEN; "." and ".." never.
struct find_t {
  char reserved[8];  // the search in progress
  char attrib;
  unsigned short wr_time;  // DOS time: hours << 11 | minutes << 5 | seconds / 2 (local time)
  unsigned short wr_date;  // DOS date: (year - 1980) << 9 | month << 5 | day
  DWORD size;              // capped at 0xFFFFFFFF
  char name[256];
};
// 0 when a name was found; otherwise nonzero (2: no match or no folder; 18: no more names).
KVAPI unsigned _dos_findfirst(const char* pattern, unsigned attrib, struct find_t* f);
KVAPI unsigned _dos_findnext(struct find_t* f);
// Ends a search early (a search that ran out ends by itself).
KVAPI unsigned _dos_findclose(struct find_t* f);

// Splits a path into drive (always ""), directory (with its trailing '/'), file name and
// extension (with its dot, from the last dot of the name). Each output may be NULL; the buffers
// must hold _MAX_DRIVE, _MAX_DIR, _MAX_FNAME and _MAX_EXT characters. A part that does not fit
// its buffer comes back empty, never cut.
KVAPI void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// The same with the size of each buffer; returns 0, or 34 (ERANGE) when a part did not fit.
KVAPI int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                       size_t fnameSize, char* ext, size_t extSize);
// Joins drive (ignored), directory (a '/' is added when missing), name and extension (a '.' is
// added when missing) into path, a buffer of _MAX_PATH characters; "" when the result does not fit.
KVAPI void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
// The same with the buffer's size; returns 0, or 34 (ERANGE) when the result did not fit.
KVAPI int _makepath_s(char* path, size_t size, const char* drive, const char* dir, const char* fname, const char* ext);

// OpenFile.
#define OFS_MAXPATHNAME _MAX_PATH  // the platform's 128 was a DOS limit
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;  // a DOS error code: 2 not found, 3 no folder, 5 access denied, 80 exists
  WORD reserved1;
  WORD reserved2;
  char szPathName[OFS_MAXPATHNAME];  // the full path
};
typedef OFSTRUCT* LPOFSTRUCT;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// Opens, creates, deletes, tests or parses a file. Returns the open file, HFILE_ERROR on failure
// (with of->nErrCode set). OF_EXIST opens and closes again and returns a non-negative value;
// OF_PARSE and OF_DELETE return 0 on success. A relative name resolves in the current directory;
// szPathName receives the absolute path. Files are created with mode 0666 less the umask.
KVAPI HFILE OpenFile(LPCSTR name, LPOFSTRUCT of, UINT style);

KVAPI HFILE _lopen(LPCSTR path, int mode);      // OF_READ, OF_WRITE or OF_READWRITE
KVAPI HFILE _lcreat(LPCSTR path, int attrib);   // creates or truncates, opened for reading and writing
KVAPI UINT _lread(HFILE h, void* buf, UINT n);  // bytes read, HFILE_ERROR as UINT on failure
KVAPI UINT _lwrite(HFILE h, const void* buf, UINT n);
KVAPI LONG _hread(HFILE h, void* buf, LONG n);
KVAPI LONG _hwrite(HFILE h, const void* buf, LONG n);
KVAPI LONG _llseek(HFILE h, LONG offset, int origin);  // origin 0, 1, 2; the new position or -1
KVAPI HFILE _lclose(HFILE h);                          // 0, or HFILE_ERROR

// A copy of n bytes that may exceed 64 KB (memmove).
KVAPI void hmemcpy(void* dst, const void* src, LONG n);

namespace kv {

// True when `name` matches the DOS wildcard `pattern` (the rule of _dos_findfirst).
bool DosMatch(const std::string& pattern, const std::string& name);

struct FoundFile {
  std::string name;
  unsigned attrib = 0;
  uint64_t size = 0;
};
// Every name in `folder` (empty: the current directory) that matches the pattern, sorted.
std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern, unsigned attrib = _A_NORMAL);

struct PathParts {
  std::string dir;    // with its trailing '/', or empty
  std::string fname;  // without extension
  std::string ext;    // with its dot, or empty
};
PathParts SplitPath(const std::string& path);
std::string MakePath(const std::string& dir, const std::string& fname, const std::string& ext);

// The part of a path after its last '/', and the part up to and with it.
std::string FileNamePart(const std::string& path);
std::string FolderPart(const std::string& path);

// True when both paths name the same existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace kv
