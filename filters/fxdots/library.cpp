// The fxdots library: its filter object and its parameter block (2 bytes, nothing in them).
#include <new>

#include "filters/framework/FilterLibrary.h"
#include "filters/fxdots/CDitherFilter.h"

const FilterLibrary kFilterLibrary = {
    "fxdots.dll", 2, nullptr, []() -> CPlugInFilter* { return new (std::nothrow) CDitherFilter; }, true,
};
