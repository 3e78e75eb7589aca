/*
 * Converts GUIDs to and from their braced text form. Both readers go through one strict parser
 * that checks length and punctuation before any digits. The class id reader also accepts a program
 * id, which it swaps for the braced text found in the registry and then parses the same way.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <string>

#include "platform/com/registry.h"

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits from s; false on any other character.
bool readHex(const char* s, int digits, uint32_t& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    int d = hexDigit(s[i]);
    if (d < 0) return false;
    // Each digit shifts the earlier ones up four bits: "1F" gives 0x1, then 0x1F. Eight digits
    // fill the 32 bits.
    out = (out << 4) | static_cast<uint32_t>(d);
  }
  return true;
}

bool parseBraced(const char* s, GUID& g) {
  // The exact length makes every fixed offset below a valid index.
  if (!s || std::strlen(s) != GUID_STRING_LENGTH) return false;
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}') return false;
  uint32_t v;
  if (!readHex(s + 1, 8, v)) return false;
  g.Data1 = v;
  if (!readHex(s + 10, 4, v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!readHex(s + 15, 4, v)) return false;
  g.Data3 = static_cast<WORD>(v);
  // Offsets of the two-digit pairs of Data4; the step from 22 to 25 skips the dash at 24.
  static constexpr int kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!readHex(s + kByteAt[i], 2, v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  return true;
}

}  // namespace

int StringFromGUID2(REFGUID g, LPSTR sz, int cchMax) {
  if (!sz || cchMax < GUID_STRING_LENGTH + 1) return 0;
  std::snprintf(sz, GUID_STRING_LENGTH + 1, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return GUID_STRING_LENGTH + 1;
}

HRESULT IIDFromString(LPCSTR lpsz, LPIID lpiid) {
  if (!lpiid) return E_INVALIDARG;
  // Parsed into a local so that the caller's id stays untouched when the text is malformed.
  GUID g;
  if (!parseBraced(lpsz, g)) return CO_E_CLASSSTRING;
  *lpiid = g;
  return S_OK;
}

HRESULT CLSIDFromString(LPCSTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz) return CO_E_CLASSSTRING;
  GUID g;
  if (lpsz[0] == '{') {
    if (!parseBraced(lpsz, g)) return CO_E_CLASSSTRING;
    *pclsid = g;
    return S_OK;
  }
  // A program id: its CLSID subkey holds the braced form.
  if (!*lpsz || std::strchr(lpsz, '\\')) return CO_E_CLASSSTRING;
  std::string key = std::string(lpsz) + "\\CLSID";
  char value[GUID_STRING_LENGTH + 1];
  LONG cb = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &cb) != ERROR_SUCCESS) return CO_E_CLASSSTRING;
  if (!parseBraced(value, g)) return CO_E_CLASSSTRING;
  *pclsid = g;
  return S_OK;
}
