// The handler classes: the built-in AVI and WAV handlers registered in the process, and the
// look-up of a file's handler through the registry (internal).
#pragma once

#include <string>

#include "platform/avifile/avifile.h"

namespace kv::avi {

// Registers the built-in handlers' class objects (once per process) and their registry entries
// (where the registry has none).
void EnsureBuiltinHandlers();

// The class id for a file: by extension, then (when the file exists and is read) by its RIFF form
// type. REGDB_E_CLASSNOTREG when neither names a handler, AVIERR_FILEOPEN when the content
// is needed but the file cannot be read.
HRESULT FindHandler(const std::string& path, UINT mode, CLSID& out);

}  // namespace kv::avi
