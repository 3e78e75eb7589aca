// Seams of the AVI file layer: the OpenDML threshold and the answer of the save-options dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/avifile/avifile.h"

namespace kv::test {

// The AVI writer continues in OpenDML 'AVIX' chunks once a RIFF chunk would pass `bytes`
// (1 GB normally); 0 restores that.
void SetAviRiffLimit(uint64_t bytes);

// What AVISaveOptions answers while the dialog does not exist: TRUE or FALSE, and for TRUE the
// records it writes (stream i gets options[i], and formats[i] as its lpFormat block in global
// memory when not empty).
struct SaveOptionsAnswer {
  BOOL accept = FALSE;
  std::vector<AVICOMPRESSOPTIONS> options;
  std::vector<std::vector<uint8_t>> formats;
};
void AnswerSaveOptions(const SaveOptionsAnswer& answer);
// The calls AVISaveOptions received since the answer was set: their flags and stream counts.
struct SaveOptionsCall {
  UINT flags;
  int streams;
};
const std::vector<SaveOptionsCall>& SaveOptionsCalls();

// Restores both seams when it leaves scope.
class ScopedAviSeams {
 public:
  ScopedAviSeams() = default;
  ~ScopedAviSeams();
  ScopedAviSeams(const ScopedAviSeams&) = delete;
  ScopedAviSeams& operator=(const ScopedAviSeams&) = delete;
};

}  // namespace kv::test
