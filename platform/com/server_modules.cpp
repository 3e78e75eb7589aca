#include "platform/com/server_modules.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/com/program_dir.h"
#include "platform/com/registry_store.h"

namespace kv::com {
namespace {

struct Server {
  std::string path;
  void* handle = nullptr;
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

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isRegularFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ResolveServerPath(const std::string& registered) {
  std::string dir = ProgramDirectory();
  if (dir.empty() || registered.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path candidate;
  if (registered.find('/') == std::string::npos) {
    if (registered == "." || registered == "..") return {};
    candidate = fs::path(dir) / registered;
    if (!fs::exists(candidate, ec)) {
      candidate.clear();
      std::string want = LowerKey(registered);
      for (const auto& entry : fs::directory_iterator(dir, ec))
        if (LowerKey(entry.path().filename().string()) == want) candidate = entry.path();
      if (candidate.empty()) return {};
    }
  } else {
    candidate = registered;
    if (!candidate.is_absolute()) return {};
  }
  // The file itself, after every link, must lie directly in the program directory.
  fs::path real = fs::canonical(candidate, ec);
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
    if (!get) {
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) return CO_E_DLLNOTFOUND;
      Server server;
      server.path = path;
      server.handle = handle;
      server.getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, DLLGETCLASSOBJECT_NAME));
      server.canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, DLLCANUNLOADNOW_NAME));
      if (!server.getClassObject) {
        dlclose(handle);
        return CO_E_ERRORINDLL;
      }
      get = server.getClassObject;
      s.loaded.push_back(server);
    }
  }
  return get(rclsid, riid, ppv);
}

void FreeUnusedServers() {
  auto& s = servers();
  std::vector<Server> candidates;
  {
    std::lock_guard lock(s.mutex);
    candidates = s.loaded;
  }
  for (const Server& server : candidates) {
    if (!server.canUnloadNow || server.canUnloadNow() != S_OK) continue;
    std::lock_guard lock(s.mutex);
    for (auto it = s.loaded.begin(); it != s.loaded.end(); ++it) {
      if (it->handle == server.handle) {
        dlclose(it->handle);
        s.loaded.erase(it);
        break;
      }
    }
  }
}

size_t LoadedServerCount() {
  std::lock_guard lock(servers().mutex);
  return servers().loaded.size();
}

}  // namespace kv::com
