/*
 * Finds the program directory from the loaded module that contains this code, unless a hook
 * supplies one.
 */
#include "platform/com/program_dir.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/com/hooks.h"

namespace kv::hooks {

ComHooks& Com() {
  static ComHooks h;
  return h;
}

}  // namespace kv::hooks

namespace kv::com {

std::string ProgramDirectory() {
  if (!hooks::Com().programDirectory.empty()) return hooks::Com().programDirectory;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ProgramDirectory), &info) || !info.dli_fname) return {};
  std::error_code ec;
  // Resolves symbolic links, so the result is the directory of the real file.
  auto path = std::filesystem::canonical(info.dli_fname, ec);
  if (ec) return {};
  return path.parent_path().string();
}

}  // namespace kv::com
