// Seams of the component object layer: the registry's contents and the server modules.
#pragma once

#include <cstddef>
#include <string>

namespace kv::test {

// Empties the registry. With mergeOnFirstUse the next registry call merges the program
// directory's "*.reg" files again, as the first call of a process does.
void ResetRegistry(bool mergeOnFirstUse = false);
// Makes `dir` stand in for the program directory of the component object layer ("" restores it).
void SetComProgramDirectory(const std::string& dir);
// Server modules loaded now.
size_t LoadedComServers();

}  // namespace kv::test
