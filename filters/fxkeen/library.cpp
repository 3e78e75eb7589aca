// The fxkeen library: its application object, its filter object and its parameter block (2 bytes,
// nothing in them).
#include <new>

#include "filters/framework/CFilterApp.h"
#include "filters/framework/FilterLibrary.h"
#include "filters/fxkeen/CSharpenFilter.h"

CFilterApp theApp("fxkeen.dll");

const FilterLibrary kFilterLibrary = {
    2,
    nullptr,
    []() -> CPlugInFilter* { return new (std::nothrow) CSharpenFilter; },
    true,
};
