// An effect module of the program directory, loaded for a test, with its entry points.
#pragma once

#include <gtest/gtest.h>

#include "effects/common/effectinfo.h"
#include "platform/kernel/module.h"

namespace kv::audiotest {

// The constructor loads the module, looks up its entries and calls INIT; the destructor calls QUIT
// while the code is still loaded, then frees it. A copy would do both twice.
struct EffectLoader {
  HINSTANCE module = nullptr;
  EFFECTINITPROC init = nullptr;
  EFFECTQUITPROC quit = nullptr;
  EFFECTGETINFOPROC getInfo = nullptr;
  EFFECTPREPAREPROC prepare = nullptr;
  EFFECTSTARTPROC start = nullptr;

  explicit EffectLoader(const char* file) {
    module = LoadLibrary(file);
    // LoadLibrary signals failure with a value of 32 or less, so a null check would not do. The
    // handle goes back to null so that the destructor skips QUIT and FreeLibrary.
    if (reinterpret_cast<uintptr_t>(module) <= 32) {
      ADD_FAILURE() << file << " does not load: " << reinterpret_cast<uintptr_t>(module);
      module = nullptr;
      return;
    }
    // An entry the module does not export stays null, so callers check the pointer first.
    init = entry<EFFECTINITPROC>(EFFECT_INIT);
    quit = entry<EFFECTQUITPROC>(EFFECT_QUIT);
    getInfo = entry<EFFECTGETINFOPROC>(EFFECT_GETINFO);
    prepare = entry<EFFECTPREPAREPROC>(EFFECT_PREPARE);
    start = entry<EFFECTSTARTPROC>(EFFECT_START);
    if (init) init();
  }
  ~EffectLoader() {
    if (!module) return;
    if (quit) quit();
    FreeLibrary(module);
  }
  EffectLoader(const EffectLoader&) = delete;
  EffectLoader& operator=(const EffectLoader&) = delete;

  template <class Proc>
  Proc entry(const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }
};

}  // namespace kv::audiotest
