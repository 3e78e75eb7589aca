// Internal hooks that the test-support library sets; the suite's code never includes this.
#pragma once

#include <string>

namespace kv::hooks {

struct ComHooks {
  std::string programDirectory;  // when not empty, stands in for the program directory
};
ComHooks& Com();

}  // namespace kv::hooks
