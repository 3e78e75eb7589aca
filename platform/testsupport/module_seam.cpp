/*
 * Overrides the program directory for a scope; the allowed module folders are forgotten at both
 * ends, so none carry over into or out of it.
 */
#include "platform/testsupport/module_seam.h"

#include "platform/kernel/hooks.h"
#include "platform/kernel/module.h"

namespace kv::test {

ScopedProgramDirectory::ScopedProgramDirectory(const std::string& dir) {
  hooks::ForgetAllowedModuleFolders();
  hooks::SetProgramDirectory(dir);
}

ScopedProgramDirectory::~ScopedProgramDirectory() {
  hooks::SetProgramDirectory(std::nullopt);
  hooks::ForgetAllowedModuleFolders();
}

std::string RealProgramDirectory() { return hooks::RealProgramDirectory(); }

}  // namespace kv::test
