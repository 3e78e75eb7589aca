// Reads the menu name of a 16-bit Windows (NE) executable from a resource of a named type, without
// loading the file: the resource's first word is skipped and the name runs to the first NUL, TAB,
// LF or CR of the next 215 bytes, cut to 127 characters.
#pragma once

#include <string>

#include "platform/kernel/windef.h"

class CNEResourceReader {
 public:
  static constexpr int kNameSize = 128;  // 127 characters and the terminating zero
  static constexpr int kResourceTextMax = 215;

  CNEResourceReader() = default;

  // The name in `buffer` (kNameSize bytes); FALSE when the file is not a Windows executable for
  // this Windows version or has no resource of that type.
  BOOL ReadName(LPCSTR file, LPCSTR type, LPSTR buffer);

  // The same over the bytes of a whole file.
  BOOL ReadNameFromImage(const BYTE* image, size_t size, LPCSTR type, LPSTR buffer);

  // The menu name in a resource's bytes: past the first word, up to the first NUL, TAB, LF or CR
  // of the next kResourceTextMax bytes, at most kNameSize - 1 characters. Returns its length.
  static size_t NameFromResource(const BYTE* data, size_t size, char* name);

  // The offset field of the resource found last (in alignment units).
  DWORD ResourceOffset() const { return m_dwOffset; }

 private:
  template <class Source>
  BOOL Read(Source& source, LPCSTR type, LPSTR buffer);

  char m_szName[kNameSize] = {};
  DWORD m_dwOffset = 0;
  std::string m_strType;
};
