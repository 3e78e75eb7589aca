// Globally unique identifiers: interface ids and class ids, and their "{...}" text form.
#pragma once

#include <cstring>

#include "platform/com/hresult.h"
#include "platform/kernel/windef.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);

typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool operator==(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(REFGUID a, REFGUID b) { return !(a == b); }
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// The ids of the platform's own family {xxxxxxxx-0000-0000-C000-000000000046}.
constexpr GUID MakeOleGuid(DWORD l, WORD w1 = 0, WORD w2 = 0) {
  return GUID{l, w1, w2, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
}

// Length of the text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" without the terminating zero.
#define GUID_STRING_LENGTH 38

// Writes the braced text form (upper-case hex) into sz; returns the characters written including
// the terminating zero, or 0 when cchMax is too small.
KVAPI int StringFromGUID2(REFGUID rguid, LPSTR sz, int cchMax);
// Reads a class id from its braced text form, or from a program id registered under
// HKEY_CLASSES_ROOT\<id>\CLSID. CO_E_CLASSSTRING for text that is neither.
KVAPI HRESULT CLSIDFromString(LPCSTR lpsz, LPCLSID pclsid);
// The braced text form alone (no registry look-up); CO_E_CLASSSTRING when malformed.
KVAPI HRESULT IIDFromString(LPCSTR lpsz, LPIID lpiid);
