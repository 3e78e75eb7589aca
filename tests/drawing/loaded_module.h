// Test helper: a drawing library loaded from the program directory as the engine loads it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/module.h"

namespace drawtest {

class LoadedModule {
 public:
  explicit LoadedModule(const char* name) : module_(LoadLibrary(name)) {
    if (reinterpret_cast<uintptr_t>(module_) <= 32) {
      ADD_FAILURE() << name << " did not load";
      module_ = nullptr;
    }
  }
  ~LoadedModule() {
    if (module_) FreeLibrary(module_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // An export by name as a typed function pointer (null when missing).
  template <class Fn>
  Fn Entry(const char* name) const {
    Fn fn = module_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    if (!fn) ADD_FAILURE() << "no entry " << name;
    return fn;
  }

 private:
  HINSTANCE module_;
};

}  // namespace drawtest
