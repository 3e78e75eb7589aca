// What the effect fixture modules report to the test program and what their PREPARE and START
// answer. fixture_calls.cpp, which the program compiles, exports the functions the modules call.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/windef.h"

namespace kv::enginetest {

// Every call the modules logged, in order: the module's file name, a space, the event.
extern std::vector<std::string> events;
// What PREPARE and START return.
extern LONG prepareAnswer;
extern LONG startAnswer;

}  // namespace kv::enginetest
