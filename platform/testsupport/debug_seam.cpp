/*
 * Collects debug texts in one process-wide, locked list that the installed sink appends to.
 * Recorders share that list, so creating one clears what an earlier one gathered.
 */
#include "platform/testsupport/debug_seam.h"

#include <memory>
#include <mutex>

#include "platform/kernel/hooks.h"

namespace kv::test {

namespace {
struct Recorded {
  std::mutex mutex;
  std::vector<std::string> texts;
};
// Never deleted, so the list still exists for a text sent while static objects are being
// destroyed.
Recorded& recorded() {
  static Recorded* r = new Recorded;
  return *r;
}
}  // namespace

DebugOutputRecorder::DebugOutputRecorder() {
  Clear();
  hooks::SetDebugSink([](const char* text) {
    std::lock_guard lock(recorded().mutex);
    recorded().texts.emplace_back(text);
  });
}

DebugOutputRecorder::~DebugOutputRecorder() { hooks::SetDebugSink({}); }

std::vector<std::string> DebugOutputRecorder::Texts() const {
  std::lock_guard lock(recorded().mutex);
  return recorded().texts;
}

std::string DebugOutputRecorder::All() const {
  std::string all;
  // Works on the copy from Texts, so the lock is not held while joining.
  for (const std::string& t : Texts()) all += t;
  return all;
}

void DebugOutputRecorder::Clear() {
  std::lock_guard lock(recorded().mutex);
  recorded().texts.clear();
}

}  // namespace kv::test
