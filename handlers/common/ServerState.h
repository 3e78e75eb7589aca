// What keeps an in-process handler module loaded. Each handler module defines its own counters
// under its own names and the two functions below; the module's entries (ServerEntries.cpp) and
// the shared class factory and reference count reach the counters through Server(). Handler
// modules are built with hidden visibility, so that each module's definitions stay its own.
#pragma once

#include <atomic>

#include "platform/com/com.h"

namespace kv::handler {

struct ServerState {
  std::atomic<BOOL>& locked;       // set by LockServer: a flag, not a count
  std::atomic<ULONG>& objectRefs;  // references taken on the module's file objects
  std::atomic<ULONG>& factories;   // class factories alive: a held factory keeps the module loaded too

  // S_FALSE while the module is locked or anything of it is alive, else S_OK.
  HRESULT CanUnloadNow() const { return locked || objectRefs != 0 || factories != 0 ? S_FALSE : S_OK; }
};

// The calling module's counters (defined by each handler module).
const ServerState& Server();

// A new class factory of the module for clsid, not yet referenced; nullptr without memory
// (defined by each handler module).
IClassFactory* NewClassFactory(REFCLSID clsid);

}  // namespace kv::handler
