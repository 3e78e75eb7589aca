// Modules: shared objects loaded by absolute path from the program directory, reference-counted,
// with the platform's start-up (LibMain) and exit (WEP), and a state record per module.
//
// LoadLibrary(name) maps a bare platform name to a file of the program directory:
//   "WAVEPEN.DLL" and "WAVEPEN" open "wavepen.so"; other extensions ("GAIN.AFX", "FXINV.EFF")
//   stay. The file name is matched case-insensitively (an exact match wins). An absolute path is
//   accepted only when the file lies in the program directory or in a folder given to
//   kv::AllowModuleFolder (the filter plug-ins folder). Relative paths with a separator are
//   refused. The library search path is never used; the file opens with RTLD_NOW | RTLD_LOCAL.
//
// LoadLibrary returns a handle above 32, or one of these error values:
//   2  (LOADERR_FILENOTFOUND)  no such file
//   5  (LOADERR_ACCESSDENIED)  the path lies outside the program directory and the allowed folders
//   8  (LOADERR_NOMEMORY)      no module handle is free
//   11 (LOADERR_INVALIDFORMAT) the file is not a shared object for this machine
//   20 (LOADERR_LOADFAILED)    the shared object did not load (a library or symbol it needs is
//                              missing), or its start-up (LibMain, a start-up hook) failed
// Loading a module that is loaded already returns the same handle and counts one more use;
// FreeLibrary counts one use down and unloads at zero, running the exit first.
//
// Start-up: when the module itself exports "LibMain" (int LibMain(HINSTANCE, WORD dataSeg,
// WORD heapSize, LPSTR cmdLine)) it runs at load, with the module current; 0 fails the load. Then
// the start-up hooks run (the class library's DLL start-up). Exit, before unloading: the exit
// hooks, then "WEP" (int WEP(int)) with WEP_FREE_DLL, or WEP_SYSTEM_EXIT at process exit.
//
// A module linked at build time (zunot.so, sndweave.so) puts KV_LINKED_MODULE() in one of its
// source files, after the module's static objects its start-up needs (its application object):
// it registers itself when the process loads it, gets its handle and runs its start-up then;
// GetModuleHandle finds it and LoadLibrary of its name counts a use. It ends (exit hooks, WEP)
// when it unloads with the module that linked it, or at process exit.
//
// Module state. Every module (the main program included) has one kv::ModuleState, found by
// handle (kv::ModuleStateOf) or by an address of static storage inside it
// (kv::ModuleStateFromAddress: the class library's application object registers itself with
// `kv::ModuleStateFromAddress(this)->appObject = this`). Code in a module finds its own state
// with KV_THIS_MODULE(). An exported entry that shared code (the class library) acts for begins
// with KV_MODULE_ENTRY(), which makes its module current until it returns; shared code asks
// kv::CurrentModule(): the innermost current module of the calling thread, else the main
// program's. LoadLibrary makes a module current for its LibMain and start-up hooks, and for its
// exit hooks and WEP.
#pragma once

#include <string>

#include "platform/kernel/windef.h"

#define LOADERR_FILENOTFOUND 2
#define LOADERR_ACCESSDENIED 5
#define LOADERR_NOMEMORY 8
#define LOADERR_INVALIDFORMAT 11
#define LOADERR_LOADFAILED 20

#define WEP_SYSTEM_EXIT 0
#define WEP_FREE_DLL 1

KVAPI HINSTANCE LoadLibrary(LPCSTR name);
KVAPI void FreeLibrary(HINSTANCE h);
// The module's own export (never one of a library it links); NULL when missing or h is not a module.
KVAPI FARPROC GetProcAddress(HINSTANCE h, LPCSTR name);
// The absolute path of the module (NULL: the main program), cut to size - 1 characters and
// terminated; returns the number of characters copied, 0 for an unknown handle.
KVAPI int GetModuleFileName(HINSTANCE h, LPSTR buf, int size);
// A loaded module by name ("ZUNOT", "ZUNOT.DLL", "zunot.so", case-insensitive); NULL: the main
// program. NULL when no such module is loaded.
KVAPI HINSTANCE GetModuleHandle(LPCSTR name);
// The module's use count (LoadLibrary calls not yet freed; linked modules count one), 0 if unknown.
KVAPI int GetModuleUsage(HINSTANCE h);

namespace kv {

// Per-module state. The kernel fills instance, path and resources; `appObject` belongs to the
// class library (its application object for this module, or null).
struct ModuleState {
  HINSTANCE instance = nullptr;
  std::string path;                                // absolute path of the file
  std::string name;                                // file name, as in the program directory ("zunot.so")
  const class ResourceBlock* resources = nullptr;  // never null once registered (may be empty)
  void* appObject = nullptr;
  void* libraryData = nullptr;  // a second slot for the class library
};

// The folder that holds the platform layer's libraries (build/bin in a build): absolute, without
// a trailing '/'.
std::string ProgramDirectory();

// Accepts absolute module paths inside `folder` from now on (the filter plug-ins folder the user
// chose). Bare names still open only from the program directory. False for a folder that does not
// exist.
bool AllowModuleFolder(const std::string& folder);

// The state of the module whose code or data holds `address` (creating its record on first use);
// null for an address that lies in no registered object. Used by the macros below.
ModuleState* ModuleStateFromAddress(const void* address);
// The state of a loaded module by handle, or null.
ModuleState* ModuleStateOf(HINSTANCE h);
// The innermost module made current on this thread, else the main program's.
ModuleState* CurrentModule();

// Makes a module current for the calling thread while it lives (nests).
class ModuleScope {
 public:
  explicit ModuleScope(ModuleState* state);
  ~ModuleScope();
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

 private:
  ModuleState* previous_;
};

// Start-up and exit hooks run for every module after LibMain and before WEP (the class library's
// DLL start-up and ExitInstance). A start-up hook that returns false fails the load.
using ModuleStartupHook = bool (*)(ModuleState& state);
using ModuleExitHook = void (*)(ModuleState& state);
void AddModuleHooks(ModuleStartupHook startup, ModuleExitHook exit);

// Registration of a module linked at build time; use KV_LINKED_MODULE() rather than these.
void RegisterLinkedModule(const void* anchor);
void UnregisterLinkedModule(const void* anchor);

namespace detail {
// One anchor per translation unit; its address lies in the module the unit is linked into.
namespace {
[[maybe_unused]] inline char moduleAnchor = 0;
}
}  // namespace detail

}  // namespace kv

// The calling module's own state (the module this source file is linked into).
#define KV_THIS_MODULE() (::kv::ModuleStateFromAddress(&::kv::detail::moduleAnchor))

// At the top of an exported entry: the module is current until the entry returns.
#define KV_MODULE_ENTRY() ::kv::ModuleScope kvModuleEntryScope_(KV_THIS_MODULE())

// In one source file of a module linked at build time.
#define KV_LINKED_MODULE()                                                                    \
  namespace {                                                                                 \
  struct KvLinkedModuleRegistrar {                                                            \
    KvLinkedModuleRegistrar() { ::kv::RegisterLinkedModule(&::kv::detail::moduleAnchor); }    \
    ~KvLinkedModuleRegistrar() { ::kv::UnregisterLinkedModule(&::kv::detail::moduleAnchor); } \
  } kvLinkedModuleRegistrar;                                                                  \
  }
