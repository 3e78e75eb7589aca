/*
 * Points the Windows directory at a test folder for a scope; nullopt drops the override.
 */
#include "platform/testsupport/profile_seam.h"

#include "platform/kernel/hooks.h"

namespace kv::test {

ScopedWindowsDirectory::ScopedWindowsDirectory(const std::string& dir) { hooks::SetWindowsDirectory(dir); }
ScopedWindowsDirectory::~ScopedWindowsDirectory() { hooks::SetWindowsDirectory(std::nullopt); }

}  // namespace kv::test
