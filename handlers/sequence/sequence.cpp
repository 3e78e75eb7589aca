// SEQUENCE's module state and class factory, which the module's entries use.
#include "handlers/sequence/sequence.h"

#include <new>

#include "handlers/common/ServerState.h"
#include "handlers/sequence/CSequenceFileCF.h"

std::atomic<BOOL> g_fLocked{FALSE};
std::atomic<ULONG> g_cRefs{0};
std::atomic<ULONG> g_cFactories{0};

namespace kv::handler {

const ServerState& Server() {
  static const ServerState state{g_fLocked, g_cRefs, g_cFactories};
  return state;
}

IClassFactory* NewClassFactory(REFCLSID clsid) { return new (std::nothrow) CSequenceFileCF(clsid); }

}  // namespace kv::handler
