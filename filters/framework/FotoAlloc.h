// The plug-in side of the interface's memory handles.
#pragma once

#include "filterhost/PIFilter.h"

// A master block and an n-byte data block, both moveable, zero-initialised and locked, the data
// block's pointer and the tag 'FOTO' in the master block. Null when either allocation fails.
FOTOHANDLE AllocHandle(uint32_t n);

// Gives the record a parameters handle of the library's block size, when it has none or one too
// small for this library, and writes the library's defaults into the block. FALSE when memory ran
// out.
BOOL InitParameters(FilterRecord* record);
