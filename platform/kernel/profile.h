// Profiles (INI files) with the platform's semantics, in the "Windows directory": $KV_HOME if set,
// else $XDG_CONFIG_HOME/kv, else ~/.config/kv. GetProfile* use WIN.INI there; a relative private
// profile name (such as "KV.INI") resolves there too.
//
// Reading: section and key names compare without case; a value loses its surrounding blanks and
// one pair of matching quotes; the first of duplicate sections and keys wins; lines without '='
// and lines starting with ';' are no keys. A missing file reads as empty. A damaged file (binary
// bytes, long lines, no final newline) reads what can be read.
// GetPrivateProfileString copies at most size - 1 characters and returns the number copied. A
// NULL key lists the section's keys, a NULL section lists the sections: each name NUL-terminated,
// one more NUL at the end; when they do not fit, the list is cut, ends with two NULs and the
// result is size - 2. A NULL default means "".
// GetPrivateProfileInt takes the value's leading decimal digits: a missing key gives the default,
// a value that does not start with a digit (a negative one too) gives 0.
//
// Writing: WritePrivateProfileString sets the key (its first occurrence), adding the key at the
// end of its section or the section at the end of the file; a NULL value deletes the key, a NULL
// key deletes the section. Every other line stays as it was. The file and the Windows directory
// are made on the first write; the file is replaced atomically (a temporary file in the same
// folder, then rename), keeping its permission bits. Names and values holding a line break, key
// names holding '=' and section names holding ']' are refused (FALSE), as they would break the file.
#pragma once

#include <string>

#include "platform/kernel/windef.h"

KVAPI int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size, LPCSTR file);
KVAPI UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
KVAPI BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
KVAPI int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size);
KVAPI UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
KVAPI BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
// Copies the Windows directory (no trailing '/') into buf; returns its length, or the size needed
// (with the NUL) when buf is too small.
KVAPI UINT GetWindowsDirectory(LPSTR buf, UINT size);

namespace kv {

// The Windows directory (absolute, no trailing '/'); it may not exist yet.
std::string WindowsDirectory();
// The full path of a profile name: relative names resolve in the Windows directory.
std::string ProfilePath(const std::string& file);

}  // namespace kv
