// Shared libav helpers.
#pragma once

namespace kv::codec {

// Keeps libav's diagnostics about corrupt input off stderr (set once per process).
void QuietAvLog();

}  // namespace kv::codec
