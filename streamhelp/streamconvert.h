// Conversion of a PCM audio stream into another PCM format through the Audio Compression Manager,
// into a new stream in a temporary "~afx*.wav" file.
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"
#include "streamhelp/efferr.h"

// Converts `length` frames of source from `start` (-1: the source's whole length) into
// `format`, chunk by chunk in the caller's buffer (half for source data, half for converted data).
// On success *result is the new stream, which the caller releases; otherwise *result is NULL
// (left untouched for a NULL source). A message of 0 sends no progress reports; otherwise each
// report is SendMessage(window, message, wParam, PROGRESSINFO*): 0 first, each new percentage,
// and 100 last. A conversion cannot be cancelled.
KVAPI LONG _STREAMCONVERT(PAVISTREAM source, LONG start, LONG length, LPWAVEFORMATEX format, PAVISTREAM* result,
                          void* buffer, LONG bufferSize, HWND window, UINT message, WPARAM wParam);
