// Feeds arbitrary bytes to the ".reg" reader and checks what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/com/reg_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<kv::com::RegOp> ops;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A refused text must leave no operations behind. The comma gives the abort branch an int value,
  // as the conditional needs.
  if (!kv::com::ParseRegFile(text, ops)) return ops.empty() ? 0 : (std::abort(), 0);
  for (const kv::com::RegOp& op : ops) {
    // An accepted path has 1 to kMaxRegDepth parts, each 1 to 255 characters long.
    if (op.path.empty() || op.path.size() > kv::com::kMaxRegDepth) std::abort();
    for (const auto& part : op.path)
      if (part.empty() || part.size() > 255) std::abort();
  }
  return 0;
}
