/*
 * Loads shared objects as modules and keeps one record for each, found by handle or by the
 * loader's link map. LoadLibrary resolves a name to a permitted file, opens it, creates or reuses
 * its record and runs its start-up; FreeLibrary undoes this when the last use ends. Linked modules
 * register and unregister themselves and share the same records. One mutex guards the records, and
 * code that calls the loader or a module first copies what it needs, releases the mutex and takes
 * it again to store the result.
 */
#include "platform/kernel/module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/hooks.h"
#include "platform/kernel/misc.h"
#include "platform/kernel/module_internal.h"
#include "platform/kernel/resource.h"

namespace {

using LibMainProc = int (*)(HINSTANCE, WORD, WORD, LPSTR);
using WepProc = int (*)(int);

// One loaded object. The table owns the record on the heap, so pointers to its state and block
// stay valid until the record is removed. The flags make start-up and exit run at most once,
// whichever path gets there first.
struct Record {
  kv::ModuleState state;
  kv::ResourceBlock block;
  // Identifies the object, and is the key of byLinkMap.
  void* linkMap = nullptr;  // the object's struct link_map
  void* dl = nullptr;       // the handle LoadLibrary holds, or null
  int loads = 0;            // LoadLibrary calls not yet freed
  bool linked = false;      // registered by KV_LINKED_MODULE
  bool isMain = false;
  bool started = false;
  bool failed = false;  // its start-up failed
  bool exited = false;
  LibMainProc libMain = nullptr;
  WepProc wep = nullptr;
};

struct Modules {
  std::mutex mutex;  // never held across dlopen, dlclose, dladdr, dlsym or a module's code
  // The first handle is 33, which keeps every module handle apart from the error values that
  // LoadLibrary returns.
  kv::HandleTable<Record> table{33};
  // Must hold an entry for each record in the table; recordFor adds it and removeRecord takes it
  // out.
  std::map<void*, uint32_t> byLinkMap;
  std::vector<std::string> allowedFolders;      // canonical
  std::optional<std::string> programDirectory;  // the test seam's folder
  std::vector<std::pair<kv::ModuleStartupHook, kv::ModuleExitHook>> hooks;
  bool exitHandlerSet = false;
};

Modules& modules() {
  static Modules* m = new Modules;  // lives until exit: modules unload late
  return *m;
}

// The module whose code runs on this thread, set by ModuleScope; null stands for the main program.
thread_local kv::ModuleState* current = nullptr;
thread_local int freeing = 0;  // inside a dlclose of FreeLibrary: linked modules that go now are freed

// dlclose, telling linked modules that unload with it that they are freed, not ended with the process.
void closeObject(void* dl) {
  // A counter rather than a flag, because code that runs during an unload may close another
  // object.
  ++freeing;
  dlclose(dl);
  --freeing;
}
// LibMain takes a writable string, so a string literal would not do.
char emptyCommandLine[1] = {0};

HINSTANCE toHandle(uint32_t h) { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(h)); }
uint32_t fromHandle(HINSTANCE h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  // Values above 0xFFFF become 0 before the cast. On a 64-bit build 0x100000021 would otherwise be
  // cut to 33 and name a real module.
  return v > 0xFFFF ? 0 : static_cast<uint32_t>(v);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Resolves links and dots to one absolute spelling, so that paths can be compared as strings.
// Empty when the path does not exist.
std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "WAVEPEN.DLL" and "WAVEPEN" name "wavepen.so"; other extensions stay.
std::string mappedName(const std::string& name) {
  // The extension test ignores case, but the stem keeps its case: "TOOL.DLL" becomes "TOOL.so",
  // and resolve then looks for it without case.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + ".so";
  if (sameName(std::string_view(name).substr(dot), ".dll")) return name.substr(0, dot) + ".so";
  return name;
}

// The object that holds an address: its link map and file name.
bool objectOf(const void* address, void** linkMap, std::string* file) {
  Dl_info info{};
  void* lm = nullptr;
  // Fails for an address that lies in no loaded object, such as one on the heap.
  if (!dladdr1(address, &info, &lm, RTLD_DL_LINKMAP) || !lm) return false;
  *linkMap = lm;
  if (file) *file = info.dli_fname ? info.dli_fname : "";
  return true;
}

void* linkMapOf(void* dl) {
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0) return nullptr;
  return lm;
}

// A symbol of the object itself, never one of a library it links.
void* ownSymbol(void* dl, void* linkMap, const char* name) {
  // dlsym also searches the libraries that dl depends on, so the owner of the result is compared.
  // Otherwise a module without a LibMain would run that of a library it links.
  void* p = dlsym(dl, name);
  void* lm = nullptr;
  if (!p || !objectOf(p, &lm, nullptr) || lm != linkMap) return nullptr;
  return p;
}

void* mainLinkMap() {
  static void* lm = [] {
    // This handle stays open; the program itself is not unloaded before exit, and the address is
    // looked up once.
    void* dl = dlopen(nullptr, RTLD_NOW);
    void* m = dl ? linkMapOf(dl) : nullptr;
    return m;
  }();
  return lm;
}

// What a new record needs from the loader, gathered without the table's lock.
struct ObjectInfo {
  void* linkMap = nullptr;
  std::string path;
  LibMainProc libMain = nullptr;
  WepProc wep = nullptr;
  std::span<const uint8_t> block;
  bool blockFound = false;
};

ObjectInfo inspect(void* dl, void* linkMap, const std::string& path) {
  ObjectInfo info;
  info.linkMap = linkMap;
  info.path = path;
  info.libMain = reinterpret_cast<LibMainProc>(ownSymbol(dl, linkMap, "LibMain"));
  info.wep = reinterpret_cast<WepProc>(ownSymbol(dl, linkMap, "WEP"));
  auto* block = static_cast<const uint8_t*>(ownSymbol(dl, linkMap, kv::kResourceBlockSymbol));
  auto* size = static_cast<const uint64_t*>(ownSymbol(dl, linkMap, kv::kResourceBlockSizeSymbol));
  // Both symbols are needed, as the size is stored apart from the bytes. The span points into the
  // object's own image and is valid only while the object stays loaded.
  if (block && size) {
    info.block = std::span<const uint8_t>(block, static_cast<size_t>(*size));
    info.blockFound = true;
  }
  return info;
}

// Inspects an object that is loaded already (found through an address inside it).
std::optional<ObjectInfo> inspectLoaded(void* linkMap, const std::string& file) {
  bool isMain = linkMap == mainLinkMap();
  // The loader may know the main program by a relative or empty name, so its path comes from /proc
  // instead.
  std::string path = isMain ? canonical("/proc/self/exe") : canonical(file);
  // RTLD_NOLOAD succeeds only for an object that is already in memory, so an inspection never
  // loads anything.
  void* dl = isMain ? dlopen(nullptr, RTLD_NOW) : dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!dl) return std::nullopt;
  ObjectInfo info = inspect(dl, linkMap, path);
  // Gives back the use taken above. The pointers in info stay good because the object was loaded
  // before and remains so.
  if (!isMain) dlclose(dl);
  return info;
}

// Creates the record of an object, or returns the one that exists. Holds the lock.
Record* recordFor(Modules& m, const ObjectInfo& info, uint32_t* handle) {
  // Two threads may inspect the same object at once. The second one finds the first one's record
  // here and its own info is dropped.
  if (auto it = m.byLinkMap.find(info.linkMap); it != m.byLinkMap.end()) {
    *handle = it->second;
    return m.table.Get(it->second);
  }
  auto rec = std::make_unique<Record>();
  rec->linkMap = info.linkMap;
  rec->isMain = info.linkMap == mainLinkMap();
  // The main program's own functions of these names are never called as module entry points.
  rec->libMain = rec->isMain ? nullptr : info.libMain;
  rec->wep = rec->isMain ? nullptr : info.wep;
  rec->state.path = info.path;
  rec->state.name = fileOf(info.path);
  if (info.blockFound) {
    // A block that View rejects leaves the record with an empty default block rather than failing
    // the load.
    if (auto b = kv::ResourceBlock::View(info.block)) rec->block = std::move(*b);
  }
  rec->state.resources = &rec->block;
  // Taken before the move, since rec is null after Insert. The heap address does not change.
  Record* raw = rec.get();
  uint32_t h = m.table.Insert(std::move(rec));
  // No handle is free; the new record has been destroyed and byLinkMap was not touched.
  if (!h) return nullptr;
  raw->state.instance = toHandle(h);
  m.byLinkMap[info.linkMap] = h;
  *handle = h;
  return raw;
}

Record* mainRecord() {
  Modules& m = modules();
  {
    std::lock_guard lock(m.mutex);
    if (auto it = m.byLinkMap.find(mainLinkMap()); it != m.byLinkMap.end()) return m.table.Get(it->second);
  }
  // Runs without the lock because it calls the loader. Another thread may create the record
  // meanwhile, which recordFor allows for.
  std::optional<ObjectInfo> info = inspectLoaded(mainLinkMap(), "");
  if (!info) return nullptr;
  std::lock_guard lock(m.mutex);
  uint32_t h = 0;
  Record* r = recordFor(m, *info, &h);
  // Set without calling startUp, so a record first made here gets no start-up hooks, even if the
  // program registers as a linked module later.
  if (r) r->started = true;
  return r;
}

// Runs LibMain and the start-up hooks with the module current; false when one fails.
bool startUp(Record* r) {
  kv::ModuleScope scope(&r->state);
  // LibMain runs before the hooks, and a result of 0 means failure. The scope makes CurrentModule
  // return this module during both.
  if (r->libMain && r->libMain(r->state.instance, 0, 0, emptyCommandLine) == 0) return false;
  std::vector<std::pair<kv::ModuleStartupHook, kv::ModuleExitHook>> hooks;
  {
    std::lock_guard lock(modules().mutex);
    // Copied so that the hooks run without the lock and may call the module functions themselves.
    hooks = modules().hooks;
  }
  for (auto& [startup, exit] : hooks)
    if (startup && !startup(r->state)) return false;
  return true;
}

// Runs the exit hooks (last added first) and WEP with the module current.
void exitModule(Record* r, int wepParam) {
  kv::ModuleScope scope(&r->state);
  std::vector<std::pair<kv::ModuleStartupHook, kv::ModuleExitHook>> hooks;
  {
    std::lock_guard lock(modules().mutex);
    hooks = modules().hooks;
  }
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->second) it->second(r->state);
  // WEP comes last, so the exit hooks still find the module as it was before its own clean-up.
  if (r->wep) r->wep(wepParam);
}

// At process exit, the modules that LoadLibrary loaded and nobody freed end as on the platform.
void exitLoadedModules() {
  Modules& m = modules();
  std::vector<Record*> ending;
  {
    std::lock_guard lock(m.mutex);
    m.table.ForEach([&](uint32_t, Record& r) {
      // Linked modules are left to UnregisterLinkedModule. A module whose start-up failed gets no
      // exit call.
      if (r.loads > 0 && !r.linked && r.started && !r.failed && !r.exited) {
        // Marked under the lock before the exit code runs, so that no other path runs it a second
        // time.
        r.exited = true;
        ending.push_back(&r);
      }
    });
  }
  // Highest handle first; the lock is free by now, as exitModule takes it again.
  for (auto it = ending.rbegin(); it != ending.rend(); ++it) exitModule(*it, WEP_SYSTEM_EXIT);
}

// Removes a record from the table (its object is gone or going). Holds the lock.
std::unique_ptr<Record> removeRecord(Modules& m, uint32_t h) {
  // The record goes back to the caller, who decides when it is destroyed. An unknown handle gives
  // null and leaves the map alone.
  std::unique_ptr<Record> r = m.table.Remove(h);
  if (r) m.byLinkMap.erase(r->linkMap);
  return r;
}

#if defined(__x86_64__)
// The processor number expected in bytes 18 and 19 of the ELF header. On processors not listed
// here 0 turns that test off.
constexpr uint16_t kMachine = 62;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = 183;
#elif defined(__i386__)
constexpr uint16_t kMachine = 3;
#else
constexpr uint16_t kMachine = 0;  // not checked
#endif

// True when the file starts like a shared object for this machine.
bool looksLikeSharedObject(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Twenty bytes reach just to the end of the processor field; a shorter file is refused.
  unsigned char h[20] = {};
  ssize_t n = pread(fd, h, sizeof h, 0);
  close(fd);
  if (n != static_cast<ssize_t>(sizeof h)) return false;
  if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return false;
  // Byte 4 gives the word size, 2 for 64-bit and 1 for 32-bit, and must match this process. Byte 5
  // must be 1, for little-endian.
  if (h[4] != (sizeof(void*) == 8 ? 2 : 1) || h[5] != 1) return false;
  // Low byte first: the bytes 3 and 0 give 3, a shared object.
  uint16_t type = static_cast<uint16_t>(h[16] | (h[17] << 8));
  uint16_t machine = static_cast<uint16_t>(h[18] | (h[19] << 8));
  return type == 3 && (kMachine == 0 || machine == kMachine);  // ET_DYN
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file passes here; resolve checks afterwards where
  // it leads.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The canonical path of the module file a LoadLibrary name means, or an error value.
std::pair<std::string, int> resolve(const std::string& name) {
  if (name.empty()) return {"", LOADERR_FILENOTFOUND};
  std::string folder;
  std::string file = name;
  if (name.find('/') != std::string::npos) {
    // A path relative to the working directory, such as "lib/tool.dll", is refused, because its
    // meaning would change with that directory.
    if (name[0] != '/') return {"", LOADERR_ACCESSDENIED};
    folder = canonical(folderOf(name));
    file = fileOf(name);
    if (folder.empty() || file.empty()) return {"", LOADERR_FILENOTFOUND};
    std::string program = canonical(kv::ProgramDirectory());
    // Both sides are canonical, so a link or ".." in the given path cannot make equal folders look
    // different or different ones equal.
    bool allowed = folder == program;
    if (!allowed) {
      Modules& m = modules();
      std::lock_guard lock(m.mutex);
      allowed = std::find(m.allowedFolders.begin(), m.allowedFolders.end(), folder) != m.allowedFolders.end();
    }
    if (!allowed) return {"", LOADERR_ACCESSDENIED};
  } else {
    // A plain name is looked for in the program directory only, not in the allowed folders or the
    // system's library path.
    folder = canonical(kv::ProgramDirectory());
    if (folder.empty()) return {"", LOADERR_FILENOTFOUND};
  }
  std::string wanted = mappedName(file);
  std::string found;
  // The exact spelling wins; the directory is read only when no such file exists.
  if (isRegularFile(folder + "/" + wanted)) {
    found = wanted;
  } else if (DIR* d = opendir(folder.c_str())) {
    std::vector<std::string> matches;
    while (dirent* e = readdir(d))
      if (sameName(e->d_name, wanted)) matches.push_back(e->d_name);
    closedir(d);
    // Sorted because readdir gives no fixed order. If both "Tool.so" and "tool.so" match
    // "TOOL.so", the choice is then "Tool.so" on every run.
    std::sort(matches.begin(), matches.end());
    for (const std::string& n : matches) {
      if (isRegularFile(folder + "/" + n)) {
        found = n;
        break;
      }
    }
  }
  if (found.empty()) return {"", LOADERR_FILENOTFOUND};
  std::string path = canonical(folder + "/" + found);
  if (path.empty()) return {"", LOADERR_FILENOTFOUND};
  // The final path is canonical, so a link inside the folder shows its real location here.
  if (folderOf(path) != folder) return {"", LOADERR_ACCESSDENIED};  // a link that leads elsewhere
  return {path, 0};
}

std::string defaultProgramDirectory() {
  Dl_info info{};
  // Finds the folder of the object that contains this very function, which may be a library rather
  // than the executable.
  if (!dladdr(reinterpret_cast<void*>(&defaultProgramDirectory), &info) || !info.dli_fname) return "";
  std::string path = canonical(info.dli_fname);
  return path.empty() ? "" : folderOf(path);
}

}  // namespace

namespace kv {

std::string ProgramDirectory() {
  {
    Modules& m = modules();
    std::lock_guard lock(m.mutex);
    if (m.programDirectory) return *m.programDirectory;
  }
  // Called after the lock is released, because the first call goes to dladdr.
  return hooks::RealProgramDirectory();
}

bool AllowModuleFolder(const std::string& folder) {
  // Stored in canonical form, since resolve compares folders as plain strings. The folder must
  // exist when it is added.
  std::string c = canonical(folder);
  struct stat st {};
  if (c.empty() || stat(c.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  if (std::find(m.allowedFolders.begin(), m.allowedFolders.end(), c) == m.allowedFolders.end())
    m.allowedFolders.push_back(c);
  return true;
}

// Finds the module that contains an address, and makes a record for an object not seen before.
// Such a record has no uses and is not started, so a later LoadLibrary of the same file still runs
// its start-up.
ModuleState* ModuleStateFromAddress(const void* address) {
  void* lm = nullptr;
  std::string file;
  if (!address || !objectOf(address, &lm, &file)) return nullptr;
  Modules& m = modules();
  {
    std::lock_guard lock(m.mutex);
    if (auto it = m.byLinkMap.find(lm); it != m.byLinkMap.end()) {
      Record* r = m.table.Get(it->second);
      return r ? &r->state : nullptr;
    }
  }
  if (lm == mainLinkMap()) {
    Record* r = mainRecord();
    return r ? &r->state : nullptr;
  }
  std::optional<ObjectInfo> info = inspectLoaded(lm, file);
  if (!info) return nullptr;
  std::lock_guard lock(m.mutex);
  uint32_t h = 0;
  Record* r = recordFor(m, *info, &h);
  return r ? &r->state : nullptr;
}

ModuleState* ModuleStateOf(HINSTANCE h) {
  // A null handle means the main program, whose record is created on first need.
  if (!h) {
    Record* r = mainRecord();
    return r ? &r->state : nullptr;
  }
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  Record* r = m.table.Get(fromHandle(h));
  return r ? &r->state : nullptr;
}

ModuleState* CurrentModule() {
  if (current) return current;
  Record* r = mainRecord();
  return r ? &r->state : nullptr;
}

// Scopes nest: each one remembers the module that was current before it and restores it, so they
// must end in reverse order on the thread that made them.
ModuleScope::ModuleScope(ModuleState* state) : previous_(current) { current = state; }
ModuleScope::~ModuleScope() { current = previous_; }

void AddModuleHooks(ModuleStartupHook startup, ModuleExitHook exit) {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  // Modules already started do not get the new start-up hook, but its exit hook runs for them,
  // because exitModule reads the list at that time.
  m.hooks.emplace_back(startup, exit);
}

// The anchor is any address inside the module. When LoadLibrary's dlopen triggers this call, the
// record exists and is started before LoadLibrary reaches it, so start-up does not run twice.
void RegisterLinkedModule(const void* anchor) {
  void* lm = nullptr;
  std::string file;
  if (!objectOf(anchor, &lm, &file)) return;
  std::optional<ObjectInfo> info = inspectLoaded(lm, file);
  if (!info) return;
  Modules& m = modules();
  Record* r = nullptr;
  {
    std::lock_guard lock(m.mutex);
    uint32_t h = 0;
    r = recordFor(m, *info, &h);
    if (!r) return;
    r->linked = true;
    // A repeated registration stops here. The flag is set under the lock, so one thread alone goes
    // on to startUp.
    if (r->started) return;
    r->started = true;
  }
  if (!startUp(r)) {
    std::lock_guard lock(m.mutex);
    r->failed = true;
    OutputDebugString(("module start-up failed: " + r->state.path + "\n").c_str());
  }
}

void UnregisterLinkedModule(const void* anchor) {
  void* lm = nullptr;
  if (!objectOf(anchor, &lm, nullptr)) return;
  Modules& m = modules();
  Record* r = nullptr;
  uint32_t h = 0;
  bool runExit = false;
  {
    std::lock_guard lock(m.mutex);
    auto it = m.byLinkMap.find(lm);
    if (it == m.byLinkMap.end()) return;
    h = it->second;
    r = m.table.Get(h);
    if (!r) return;
    runExit = r->started && !r->failed && !r->exited;
    r->exited = true;
  }
  // The counter tells whether this unload happens inside a closeObject on this thread or at the
  // end of the process.
  if (runExit) exitModule(r, freeing ? WEP_FREE_DLL : WEP_SYSTEM_EXIT);
  // The record is still in the table at this point and is removed only after its resources are
  // forgotten.
  detail::ForgetModuleResources(toHandle(h));
  std::lock_guard lock(m.mutex);
  removeRecord(m, h);
}

namespace hooks {

void SetProgramDirectory(std::optional<std::string> dir) {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  m.programDirectory = std::move(dir);
}

std::string RealProgramDirectory() {
  // Computed once, so a later change of the link or folder does not alter the answer.
  static const std::string dir = defaultProgramDirectory();
  return dir;
}

void ForgetAllowedModuleFolders() {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  m.allowedFolders.clear();
}

}  // namespace hooks
}  // namespace kv

HINSTANCE LoadLibrary(LPCSTR name) {
  if (!name) return toHandle(LOADERR_FILENOTFOUND);
  const auto resolved = resolve(name);
  const std::string& path = resolved.first;
  if (resolved.second) return toHandle(static_cast<uint32_t>(resolved.second));
  Modules& m = modules();

  // A module that is loaded already counts one more use.
  {
    std::lock_guard lock(m.mutex);
    Record* known = nullptr;
    m.table.ForEach([&](uint32_t, Record& r) {
      // Paths can be compared directly, as both resolve and the records use canonical ones. The
      // main program is excluded because it cannot be loaded as a module.
      if (!known && r.state.path == path && !r.isMain) known = &r;
    });
    // A record with neither handle nor link registration only came from an address lookup. It
    // falls through to a real load, which reuses it.
    if (known && (known->dl || known->linked)) {
      if (known->failed) return toHandle(LOADERR_LOADFAILED);
      ++known->loads;
      return known->state.instance;
    }
  }

  // Checked before dlopen so that a file of the wrong kind gets its own error value.
  if (!looksLikeSharedObject(path)) return toHandle(LOADERR_INVALIDFORMAT);
  // Runs without the lock, since the object's initialisers may call RegisterLinkedModule, which
  // takes it.
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) return toHandle(LOADERR_LOADFAILED);
  void* lm = linkMapOf(dl);
  if (!lm) {
    dlclose(dl);
    return toHandle(LOADERR_LOADFAILED);
  }
  ObjectInfo info = inspect(dl, lm, path);

  Record* r = nullptr;
  uint32_t h = 0;
  bool runStartUp = false;
  void* extraHandle = nullptr;
  {
    std::lock_guard lock(m.mutex);
    r = recordFor(m, info, &h);
    if (!r) {
      extraHandle = dl;
    } else {
      if (r->dl) {
        // The loader counts each dlopen, so closing the second handle leaves the object in place.
        extraHandle = dl;  // loaded meanwhile on another thread: one handle is enough
      } else {
        r->dl = dl;
      }
      ++r->loads;
      // Already true for a linked module that registered during dlopen, or when another thread got
      // here first.
      if (!r->started) {
        r->started = true;
        runStartUp = true;
      }
    }
    if (!m.exitHandlerSet) {
      m.exitHandlerSet = true;
      // Registered once, however many modules are loaded.
      atexit(exitLoadedModules);
    }
  }
  if (extraHandle) closeObject(extraHandle);
  if (!r) return toHandle(LOADERR_NOMEMORY);
  bool ok = !runStartUp || startUp(r);
  void* release = nullptr;
  bool drop = false;
  {
    std::lock_guard lock(m.mutex);
    if (!ok) r->failed = true;
    // The flag may also come from a linked module whose own registration failed during dlopen.
    if (!r->failed) return toHandle(h);
    if (--r->loads == 0) {  // a failed start-up leaves nothing loaded
      release = r->dl;
      r->dl = nullptr;
      // A linked module keeps its record here, because UnregisterLinkedModule removes it when the
      // object unloads.
      drop = !r->linked;
      r->exited = true;
    }
  }
  // Comes before the object is closed, while the resource bytes in its image can still be read.
  if (drop) kv::detail::ForgetModuleResources(toHandle(h));
  if (release) closeObject(release);
  if (drop) {
    std::lock_guard lock(m.mutex);
    removeRecord(m, h);
  }
  return toHandle(LOADERR_LOADFAILED);
}

void FreeLibrary(HINSTANCE module) {
  Modules& m = modules();
  uint32_t h = fromHandle(module);
  Record* r = nullptr;
  void* dl = nullptr;
  bool runExit = false;
  {
    std::lock_guard lock(m.mutex);
    r = m.table.Get(h);
    // Error values from LoadLibrary and null find no record, so freeing them does nothing. Nor
    // does freeing a linked module that was never loaded by name.
    if (!r || r->loads == 0) return;
    // Only the last use goes on to unload. After two loads, the first call merely takes the count
    // from 2 to 1.
    if (--r->loads > 0) return;
    dl = r->dl;
    r->dl = nullptr;
    if (!r->linked) {
      runExit = r->started && !r->failed && !r->exited;
      r->exited = true;
    }
  }
  if (r->linked) {  // its object stays while the program that links it runs
    // Closing may unload the object and remove its record, so r must not be used after this.
    if (dl) closeObject(dl);
    return;
  }
  // Hooks and WEP must run before the close, because WEP's code lies in the object itself.
  if (runExit) exitModule(r, WEP_FREE_DLL);
  kv::detail::ForgetModuleResources(toHandle(h));
  if (dl) closeObject(dl);
  std::lock_guard lock(m.mutex);
  removeRecord(m, h);
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;  // exports by ordinal do not exist here
  void* lm = nullptr;
  std::string path;
  void* dl = nullptr;
  bool isMain = false;
  {
    Modules& m = modules();
    std::lock_guard lock(m.mutex);
    Record* r = m.table.Get(fromHandle(module));
    // An unknown handle fails, while null goes on and means the main program.
    if (!r && module) return nullptr;
    if (r) {
      lm = r->linkMap;
      path = r->state.path;
      dl = r->dl;
      isMain = r->isMain;
    }
  }
  if (!module) {
    isMain = true;
    lm = mainLinkMap();
  }
  void* handle = dl;
  bool close = false;
  if (!handle) {
    // A linked module has no stored handle. It is opened again without loading, and that extra use
    // is given back below.
    handle = isMain ? dlopen(nullptr, RTLD_NOW) : dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    close = !isMain && handle;
  }
  if (!handle) return nullptr;
  // Only the module's own symbols count: a name that a dependency exports gives null.
  void* p = ownSymbol(handle, lm, name);
  if (close) dlclose(handle);
  return reinterpret_cast<FARPROC>(p);
}

int GetModuleFileName(HINSTANCE module, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  kv::ModuleState* s = kv::ModuleStateOf(module);
  if (!s) {
    buf[0] = 0;
    return 0;
  }
  // A long path is cut to leave room for the NUL: with size 5, "/a/b.so" is stored as "/a/b" and
  // the result is 4.
  size_t n = std::min(s->path.size(), static_cast<size_t>(size - 1));
  memcpy(buf, s->path.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

HINSTANCE GetModuleHandle(LPCSTR name) {
  if (!name) {
    Record* r = mainRecord();
    return r ? r->state.instance : nullptr;
  }
  std::string given = fileOf(name);
  std::string wanted = mappedName(given);
  HINSTANCE found = nullptr;
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  m.table.ForEach([&](uint32_t h, Record& r) {
    // The first match in handle order wins. Modules that failed or have begun to end are not
    // found.
    if (found || r.failed || r.exited) return;
    const std::string& n = r.state.name;
    size_t dot = n.rfind('.');
    std::string stem = dot == std::string::npos ? n : n.substr(0, dot);
    // For "WAVE", the mapped name finds "wave.so", and the stem test also finds a module called
    // "wave.drv". The use count does not change.
    if (sameName(n, wanted) || sameName(n, given) || sameName(stem, given)) found = toHandle(h);
  });
  return found;
}

int GetModuleUsage(HINSTANCE module) {
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  Record* r = m.table.Get(fromHandle(module));
  if (!r) return 0;
  // Being linked, or being the program, counts as one use: a linked module loaded twice by name
  // gives 3.
  return r->loads + (r->linked || r->isMain ? 1 : 0);
}
