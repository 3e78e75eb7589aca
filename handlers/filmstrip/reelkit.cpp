// REELKIT's module state and class factory, which the module's entries use.
#include "handlers/filmstrip/reelkit.h"

#include <new>

#include "handlers/common/ServerState.h"
#include "handlers/filmstrip/CAVIFileCF.h"

std::atomic<BOOL> fLocked{FALSE};
std::atomic<ULONG> uUseCount{0};
std::atomic<ULONG> uFactoryCount{0};

namespace kv::handler {

const ServerState& Server() {
  static const ServerState state{fLocked, uUseCount, uFactoryCount};
  return state;
}

// A factory for any class id: CreateInstance checks it.
IClassFactory* NewClassFactory(REFCLSID clsid) { return new (std::nothrow) CAVIFileCF(clsid); }

}  // namespace kv::handler
