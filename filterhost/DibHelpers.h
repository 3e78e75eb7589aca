// Queries on a packed DIB whose header is a BITMAPINFOHEADER (first field 40 or more) or a
// BITMAPCOREHEADER.
#pragma once

#include "platform/kernel/dib.h"

LONG DibWidth(const void* dib);
LONG DibHeight(const void* dib);
// biClrUsed when nonzero; else 2, 16 or 256 for 1, 4 or 8 bits per pixel, 0 for more.
DWORD DibNumColors(const void* dib);
// The colour table's size in bytes: 4 bytes an entry after an info header, 3 after a core header.
DWORD DibPaletteSize(const void* dib);
// The pixels: behind the header and its colour table.
BYTE* DibBits(void* dib);
