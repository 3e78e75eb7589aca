// The fxluma library: the brightness filter and its parameter block (int16 amount, int16 channel).
#include <cstring>
#include <new>

#include "filters/framework/CFilterApp.h"
#include "filters/framework/FilterLibrary.h"
#include "filters/fxluma/CBrightenFilter.h"

namespace {

void WriteDefaults(void* block) {
  const int16_t defaults[2] = {10, 0};
  std::memcpy(block, defaults, sizeof defaults);
}

}  // namespace

CFilterApp theApp("fxluma.dll");

const FilterLibrary kFilterLibrary = {
    4,
    WriteDefaults,
    []() -> CPlugInFilter* { return new (std::nothrow) CBrightenFilter; },
    true,
};
