// The naming rule on any name: it is refused or split into parts that rebuild it, and frame
// names are made from those parts alone, whatever characters the name holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "handlers/sequence/SequenceName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  SequenceName seq;
  if (BuildNamePattern(name, seq) != AVIERR_OK) return 0;
  if (seq.digits < 0 || seq.digits > SEQUENCE_MAX_DIGITS || seq.extension.empty() || seq.extension[0] != '.')
    std::abort();
  if (seq.prefix.size() + seq.digits + seq.extension.size() != name.size()) std::abort();
  // The number the name carries comes back as the name itself.
  LONG number = seq.digits ? std::atol(name.substr(seq.prefix.size(), size_t(seq.digits)).c_str()) : 0;
  if (FrameFileName(seq, number) != name) std::abort();
  for (LONG n : {0, 1, 999, 1000, 0x7FFFFFFF}) {
    std::string frame = FrameFileName(seq, n);
    if (frame.compare(0, seq.prefix.size(), seq.prefix) != 0) std::abort();
  }
  return 0;
}
