#include "effects/common/ask.h"

#include "effects/common/effect_module.h"

namespace kv::effects {

LONG AskLevelForLayout(PAVISTREAM stream, HWND owner, LPCSTR title, double* level, double minimum, double maximum,
                       int16_t* left, int16_t* right) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  int16_t ok = 0;
  switch (format.wf.nChannels) {
    case 1:
      return AskResult(ASKMONOLEVEL(owner, title, level, minimum, maximum, &ok), ok);
    case 2:
      return AskResult(ASKMONOLEVELCHANNELS(owner, title, level, minimum, maximum, left, right, &ok), ok);
    default:
      return EFFERR_LAYOUT;
  }
}

}  // namespace kv::effects
