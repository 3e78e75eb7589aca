// The fxinv library: its filter object and its parameter block (2 bytes, nothing in them).
#include <new>

#include "filters/framework/FilterLibrary.h"
#include "filters/fxinv/CNegativeFilter.h"

const FilterLibrary kFilterLibrary = {
    "fxinv.dll", 2, nullptr, []() -> CPlugInFilter* { return new (std::nothrow) CNegativeFilter; }, true,
};
