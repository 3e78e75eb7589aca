// The program directory that module loading uses, pointed at a test's own folder.
#pragma once

#include <string>

namespace kv::test {

// While it lives, LoadLibrary looks in `dir` instead of the program directory, and no extra
// module folders are allowed. Modules loaded meanwhile stay loaded until freed.
class ScopedProgramDirectory {
 public:
  explicit ScopedProgramDirectory(const std::string& dir);
  ~ScopedProgramDirectory();
  ScopedProgramDirectory(const ScopedProgramDirectory&) = delete;
  ScopedProgramDirectory& operator=(const ScopedProgramDirectory&) = delete;
};

// The real program directory (build/bin), where the build puts the modules.
std::string RealProgramDirectory();

}  // namespace kv::test
