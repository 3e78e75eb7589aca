// Reads the menu name of one of our plug-in files (an ELF shared object for this machine) from a
// resource of a named type in its resource block, without loading the file. The resource's bytes
// are read as the NE reader reads them (CNEResourceReader::NameFromResource).
#pragma once

#include <string>

#include "platform/kernel/windef.h"

class CElfResourceReader {
 public:
  // True when the file starts as an ELF shared object for this machine.
  static bool IsSharedObject(const std::string& path);

  // The name in `buffer` (CNEResourceReader::kNameSize bytes); FALSE when the file is no shared
  // object for this machine or its block has no resource of that type (compared with case).
  BOOL ReadName(LPCSTR file, LPCSTR type, LPSTR buffer);
};
