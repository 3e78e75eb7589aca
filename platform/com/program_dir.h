// Where the component object layer finds the "*.reg" files and the handler modules.
#pragma once

#include <string>

namespace kv::com {

// The program directory without a trailing separator; empty when it cannot be found.
std::string ProgramDirectory();

}  // namespace kv::com
