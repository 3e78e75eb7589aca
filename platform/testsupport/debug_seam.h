// A sink for OutputDebugString that tests read.
#pragma once

#include <string>
#include <vector>

namespace kv::test {

// While it lives, OutputDebugString texts are collected here instead of going to standard error.
class DebugOutputRecorder {
 public:
  DebugOutputRecorder();
  ~DebugOutputRecorder();
  DebugOutputRecorder(const DebugOutputRecorder&) = delete;
  DebugOutputRecorder& operator=(const DebugOutputRecorder&) = delete;

  // Every text in order, as given.
  std::vector<std::string> Texts() const;
  // All texts joined.
  std::string All() const;
  void Clear();
};

}  // namespace kv::test
