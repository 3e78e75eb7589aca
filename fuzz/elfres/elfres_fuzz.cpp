// The reader of a module file's resources: ELF section headers, then the resource block. The same
// bytes are also read as a bare block.
#include <cstdint>
#include <cstdlib>

#include "platform/kernel/resource.h"

namespace {

void touch(const kv::ResourceBlock& block) {
  volatile uint8_t sum = 0;
  for (const kv::ResourceEntry& e : block.Entries())
    for (uint8_t b : e.data) sum = static_cast<uint8_t>(sum + b);
  for (UINT id : {0u, 1u, 15u, 16u, 61245u}) (void)block.String(id);
  (void)block.Find("_8BFM", 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (auto block = kv::ReadResourceBlockFromImage(bytes)) touch(*block);
  if (auto block = kv::ResourceBlock::View(bytes)) touch(*block);
  return 0;
}
