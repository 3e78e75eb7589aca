// SNDWEAVE: the shared library through which the audio effect modules read and write audio.
#pragma once

#include "platform/kernel/windef.h"
#include "streamhelp/efferr.h"
#include "streamhelp/muldiv.h"
#include "streamhelp/pcmstream.h"
#include "streamhelp/progressinfo.h"
#include "streamhelp/streamconvert.h"

// Library start-up: keeps the instance handle (the dialogs load their templates from it); 1.
KVAPI int LIBMAIN(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
// Library exit: 1.
KVAPI int _WEP(int parameter);

namespace kv::sndweave {

// SNDWEAVE's instance handle, as LIBMAIN kept it (NULL before start-up).
HINSTANCE Instance();

}  // namespace kv::sndweave
