// The Windows directory (KV.INI, WIN.INI), pointed at a test's own folder.
#pragma once

#include <string>

namespace kv::test {

// While it lives, the profile functions and GetWindowsDirectory use `dir`.
class ScopedWindowsDirectory {
 public:
  explicit ScopedWindowsDirectory(const std::string& dir);
  ~ScopedWindowsDirectory();
  ScopedWindowsDirectory(const ScopedWindowsDirectory&) = delete;
  ScopedWindowsDirectory& operator=(const ScopedWindowsDirectory&) = delete;
};

}  // namespace kv::test
