// The reference count of a handler's file object: every reference is counted in the module's
// count of object references too, which keeps the module loaded.
#pragma once

#include "handlers/common/ServerState.h"

namespace kv::handler {

class ObjectRefCount {
 public:
  ULONG AddRef() {
    ++Server().objectRefs;
    return ++m_count;
  }
  // The new count; the owner destroys the object at 0.
  ULONG Release() {
    --Server().objectRefs;
    return --m_count;
  }

 private:
  ULONG m_count = 0;
};

}  // namespace kv::handler
