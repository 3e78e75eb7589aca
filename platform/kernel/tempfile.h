// Temporary files, in a private directory of this process: $TMPDIR (default /tmp)/kv-<pid>-XXXXXX,
// mode 0700, made on first use and removed with its contents at exit. The first use also removes
// the directories that this user's ended instances left behind.
#pragma once

#include <string>

#include "platform/kernel/windef.h"

#define TF_FORCEDRIVE 0x80

// The drive letter of the temporary directory: always 'C' here.
KVAPI BYTE GetTempDrive(char drive);
// Writes "<private dir>/~<prefix><hex>.tmp" into buf (the platform's 144 characters; a path that
// does not fit gives 0). With unique 0 a free number is chosen and the file is created
// exclusively (mode 0600); otherwise the name is made from unique (4 hex digits) and no file is
// created. The prefix keeps its first three characters. Returns the number used, 0 on failure.
KVAPI UINT GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR buf);

namespace kv {

// The private temporary directory (absolute, no trailing '/'); made on first call. Empty when it
// cannot be made.
std::string TempDirectory();
// Creates a new empty file exclusively (mode 0600) in the private directory, named
// "~<prefix><hex><suffix>" ("~afx0001.wav"); returns its path, or "" on failure.
std::string CreateTempFile(const std::string& prefix, const std::string& suffix);

}  // namespace kv
