// The fxkeen library: its filter object and its parameter block (2 bytes, nothing in them).
#include <new>

#include "filters/framework/FilterLibrary.h"
#include "filters/fxkeen/CSharpenFilter.h"

const FilterLibrary kFilterLibrary = {
    "fxkeen.dll", 2, nullptr, []() -> CPlugInFilter* { return new (std::nothrow) CSharpenFilter; }, true,
};
