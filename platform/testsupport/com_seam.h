// Seams of the component object layer: the registry's contents and the server modules. The program
// directory whose "*.reg" files and servers it uses is the kernel's (kv::test::ScopedProgramDirectory).
#pragma once

#include <cstddef>
#include <string>

namespace kv::test {

// Empties the registry. With mergeOnFirstUse the next registry call merges the program
// directory's "*.reg" files again, as the first call of a process does.
void ResetRegistry(bool mergeOnFirstUse = false);
// Server modules loaded now.
size_t LoadedComServers();

}  // namespace kv::test
