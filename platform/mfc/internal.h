// Helpers shared by the class library's own sources; not for its users.
#pragma once

#include <new>
#include <stdexcept>

#include "platform/mfc/exceptions.h"

namespace kv::mfc {

// Runs a step that allocates; running out of memory raises the class library's memory exception.
template <class F>
auto Allocating(F step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  } catch (const std::length_error&) {
    AfxThrowMemoryException();
  }
}

}  // namespace kv::mfc
