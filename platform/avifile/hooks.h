// Internal hooks that the test-support library sets; the suite's code never includes this.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/avifile/avifile.h"

namespace kv::hooks {

struct AviHooks {
  // Largest RIFF chunk the AVI writer makes before it continues in OpenDML 'AVIX' chunks.
  uint64_t riffLimit = uint64_t{1} << 30;
  // Answers AVISaveOptions in place of its dialog (saveoptions.cpp), which comes up without it.
  std::function<BOOL(HWND, UINT, int, PAVISTREAM*, LPAVICOMPRESSOPTIONS*)> saveOptions;
};
AviHooks& Avi();

}  // namespace kv::hooks
