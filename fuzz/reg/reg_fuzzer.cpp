// Feeds arbitrary bytes to the ".reg" reader and applies what it accepts to the registry.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/com/reg_parser.h"
#include "platform/com/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<kv::com::RegOp> ops;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (kv::com::ParseRegFile(text, ops)) {
    auto& store = kv::com::RegistryStore::Get();
    store.Reset(false);
    store.Apply(ops);
  }
  return 0;
}
