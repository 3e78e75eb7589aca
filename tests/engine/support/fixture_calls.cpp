#include "tests/engine/support/fixture_calls.h"

#include <cstring>

namespace kv::enginetest {

std::vector<std::string> events;
LONG prepareAnswer = 0;
LONG startAnswer = 0;

}  // namespace kv::enginetest

// The fixture modules call these, when the program has them.
extern "C" __attribute__((visibility("default"))) void KvFixtureLog(const char* event) {
  kv::enginetest::events.push_back(event);
}
extern "C" __attribute__((visibility("default"))) LONG KvFixtureAnswer(const char* entry) {
  return std::strcmp(entry, "PREPARE") == 0 ? kv::enginetest::prepareAnswer : kv::enginetest::startAnswer;
}
