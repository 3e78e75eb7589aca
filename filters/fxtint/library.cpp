// The fxtint library: the change-colour filter and its parameter block (three original colours,
// then three new ones, as COLORREFs). Its About selector answers at once.
#include <cstring>
#include <new>

#include "filters/framework/CFilterApp.h"
#include "filters/framework/FilterLibrary.h"
#include "filters/fxtint/CChangeColorFilter.h"

namespace {

void WriteDefaults(void* block) {
  const uint32_t defaults[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000};
  std::memcpy(block, defaults, sizeof defaults);
}

}  // namespace

CFilterApp theApp("fxtint.dll");

const FilterLibrary kFilterLibrary = {
    24,
    WriteDefaults,
    []() -> CPlugInFilter* { return new (std::nothrow) CChangeColorFilter; },
    false,
};
