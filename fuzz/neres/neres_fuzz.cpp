// The NE resource reader of plug-in discovery over any bytes, for the type it is asked for and
// for one that the file names.
#include <cstdint>
#include <cstring>

#include "filterhost/CNEResourceReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CNEResourceReader reader;
  char name[CNEResourceReader::kNameSize];
  if (reader.ReadNameFromImage(data, size, "_8BFM", name)) {
    volatile size_t length = std::strlen(name);
    (void)length;
  }
  reader.ReadNameFromImage(data, size, "", name);
  return 0;
}
