// The fxsoft library: its filter object and its parameter block (2 bytes, nothing in them).
#include <new>

#include "filters/framework/FilterLibrary.h"
#include "filters/fxsoft/CAverageFilter.h"

const FilterLibrary kFilterLibrary = {
    "fxsoft.dll", 2, nullptr, []() -> CPlugInFilter* { return new (std::nothrow) CAverageFilter; }, true,
};
