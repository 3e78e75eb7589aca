/*
 * Finds, loads and releases the modules that supply class objects. ResolveServerPath turns a
 * registered name into a real path, and GetServerClassObject takes a path, loads the module unless
 * it is already listed, and calls its entry point. FreeUnusedServers later drops the modules that
 * agree to go. The shared list is guarded by one mutex, which is not held while modules are
 * loaded, called or freed, so module code may call back into these functions.
 */
#include "platform/com/server_modules.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/com/registry_store.h"
#include "platform/kernel/module.h"

namespace kv::com {
namespace {

// Each listed entry owns one LoadLibrary use of its module, given back by FreeUnusedServers. A
// null canUnloadNow means the module stays loaded.
struct Server {
  std::string path;
  HINSTANCE module = nullptr;
  LPFNGETCLASSOBJECT getClassObject = nullptr;
  LPFNCANUNLOADNOW canUnloadNow = nullptr;
};

struct Servers {
  std::mutex mutex;
  std::vector<Server> loaded;
};

Servers& servers() {
  static auto* s = new Servers;
  return *s;
}

// Compares device and inode, so links and different spellings of one file match. False when either
// path cannot be examined.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isRegularFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file in `dir` called `name`, matched without regard to case when no exact match exists.
std::filesystem::path findIn(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exact = fs::path(dir) / name;
  // An exact match wins. Otherwise the first name that matches without case is taken, in whatever
  // order the directory lists them.
  if (fs::exists(exact, ec)) return exact;
  std::string want = LowerKey(name);
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (LowerKey(entry.path().filename().string()) == want) return entry.path();
  return {};
}

}  // namespace

std::string ResolveServerPath(const std::string& registered) {
  std::string dir = ProgramDirectory();
  if (dir.empty() || registered.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path candidate;
  if (registered.find('/') == std::string::npos) {
    // These two contain no slash but name directories.
    if (registered == "." || registered == "..") return {};
    candidate = findIn(dir, registered);
    // The platform's module names: "REELKIT.DLL" and "REELKIT" are reelkit.so here.
    std::string lower = LowerKey(registered);
    // Tried only when no file has the registered name itself. The length test leaves a name before
    // the suffix, so ".dll" alone does not become ".so".
    if (candidate.empty() && lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0)
      candidate = findIn(dir, registered.substr(0, registered.size() - 4) + ".so");
    if (candidate.empty() && registered.find('.') == std::string::npos) candidate = findIn(dir, registered + ".so");
    if (candidate.empty()) return {};
  } else {
    candidate = registered;
    if (!candidate.is_absolute()) return {};
  }
  // The file itself, after every link, must lie directly in the program directory.
  fs::path real = fs::canonical(candidate, ec);
  // The parent is compared as a file, not as text, so a program directory that is itself reached
  // through a link still matches.
  if (ec || !isRegularFile(real.string()) || !sameFile(real.parent_path().string(), dir)) return {};
  return real.string();
}

HRESULT GetServerClassObject(const std::string& path, REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  LPFNGETCLASSOBJECT get = nullptr;
  {
    auto& s = servers();
    std::lock_guard lock(s.mutex);
    for (const Server& server : s.loaded)
      if (sameFile(server.path, path)) get = server.getClassObject;
  }
  if (!get) {
    HINSTANCE module = LoadLibrary(path.c_str());
    auto code = reinterpret_cast<uintptr_t>(module);
    // LoadLibrary reports failure as a value of 32 or less in place of a handle, so such a value
    // must not be used or freed.
    if (code <= 32)
      return code == LOADERR_FILENOTFOUND || code == LOADERR_ACCESSDENIED ? CO_E_DLLNOTFOUND : CO_E_ERRORINDLL;
    Server server;
    server.path = path;
    server.module = module;
    server.getClassObject =
        reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(module, DLLGETCLASSOBJECT_NAME)));
    server.canUnloadNow =
        reinterpret_cast<LPFNCANUNLOADNOW>(reinterpret_cast<void*>(GetProcAddress(module, DLLCANUNLOADNOW_NAME)));
    if (!server.getClassObject) {
      FreeLibrary(module);
      return CO_E_ERRORINDLL;
    }
    auto& s = servers();
    std::lock_guard lock(s.mutex);
    bool known = false;
    // The lock was released during loading, so the list is searched again, this time by module
    // handle.
    for (const Server& other : s.loaded) known = known || other.module == module;
    if (known) {
      FreeLibrary(module);  // loaded meanwhile by another caller; keep one use
    } else {
      s.loaded.push_back(server);
    }
    get = server.getClassObject;
  }
  return get(rclsid, riid, ppv);
}

void FreeUnusedServers() {
  auto& s = servers();
  std::vector<Server> candidates;
  {
    std::lock_guard lock(s.mutex);
    // Works on a copy so that canUnloadNow runs without the lock.
    candidates = s.loaded;
  }
  for (const Server& server : candidates) {
    if (!server.canUnloadNow || server.canUnloadNow() != S_OK) continue;
    {
      std::lock_guard lock(s.mutex);
      auto it =
          std::find_if(s.loaded.begin(), s.loaded.end(), [&](const Server& x) { return x.module == server.module; });
      // Another caller may have removed the entry meanwhile. Only the one that erases it goes on
      // to FreeLibrary, so each listed use is given back once. Erasing comes first so that later
      // lookups do not find entry points of a freed module.
      if (it == s.loaded.end()) continue;
      s.loaded.erase(it);
    }
    FreeLibrary(server.module);
  }
}

size_t LoadedServerCount() {
  std::lock_guard lock(servers().mutex);
  return servers().loaded.size();
}

}  // namespace kv::com
