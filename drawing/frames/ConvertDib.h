// CONVERTDIB: the pixels of one DIB into another of the same size and another (or the same) depth.
#pragma once

#include "drawing/drawerr.h"
#include "platform/kernel/dib.h"

namespace framepen {

DRAWERR ConvertDib(BITMAPINFOHEADER* dst, void* dstBits, const BITMAPINFOHEADER* src, const void* srcBits);

}  // namespace framepen
