// The registry, held in the process: the platform's classic key API over HKEY_CLASSES_ROOT.
// On first use it merges the program directory's "*.reg" files (REGEDIT and REGEDIT4 formats,
// parsed in the process).
#pragma once

#include "platform/kernel/windef.h"

DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)1)

#define REG_SZ 1

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L

// Longest key name (one path component) and longest value, in characters.
#define MAX_REGKEY_NAME 255
#define MAX_REGVALUE 4095

// Opens an existing key; a null or empty subkey opens hKey itself again. ERROR_BADKEY when missing.
KVAPI LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Opens a key, creating it and any missing parents.
KVAPI LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
KVAPI LONG RegCloseKey(HKEY hKey);
// The value of the key lpSubKey below hKey (hKey itself when null or empty). *lpcb holds the buffer
// size on entry and the length with its terminating zero on return; a null lpValue asks for the
// length. A value that does not fit gives ERROR_MORE_DATA and is not copied.
KVAPI LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpValue, LONG* lpcb);
// Sets the value of lpSubKey (created when missing); dwType must be REG_SZ.
KVAPI LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);
// The name of the iSubKey-th subkey in name order; ERROR_NO_MORE_ITEMS past the last.
KVAPI LONG RegEnumKey(HKEY hKey, DWORD iSubKey, LPSTR lpName, DWORD cchName);

// Merges one ".reg" file into the registry: all its entries, or none when the file is malformed
// (ERROR_BADDB) or unreadable (ERROR_CANTOPEN, ERROR_CANTREAD).
KVAPI LONG RegMergeFile(LPCSTR lpPath);
// Merges every "*.reg" file of the program directory, in name order; the first failure's code,
// after every file was tried.
KVAPI LONG RegMergeProgramDirectory(void);
