// The fxdots library: its application object, its filter object and its parameter block (2 bytes,
// nothing in them).
#include <new>

#include "filters/framework/CFilterApp.h"
#include "filters/framework/FilterLibrary.h"
#include "filters/fxdots/CDitherFilter.h"

CFilterApp theApp("fxdots.dll");

const FilterLibrary kFilterLibrary = {
    2,
    nullptr,
    []() -> CPlugInFilter* { return new (std::nothrow) CDitherFilter; },
    true,
};
