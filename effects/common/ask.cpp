/*
 * Runs the parameter dialogs that modules share while preparing a run. The stream's format is read
 * first, because its channel count decides which dialog appears, if any.
 */
#include "effects/common/ask.h"

#include "effects/common/effect_module.h"

namespace kv::effects {

LONG AskLevelForLayout(PAVISTREAM stream, HWND owner, LPCSTR title, double* level, double minimum, double maximum,
                       int16_t* left, int16_t* right) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  // Starting at 0 makes a dialog that returns EFFERR_OK without writing ok count as cancelled.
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

LONG PrepareChannelChoice(PAVISTREAM stream, HWND owner, LPCSTR title, void (*reset)(), ChannelChoice& choice,
                          LONG* lpcbBuffer, LONG cap) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  // Resetting only after the format was read keeps the old parameters when that read fails.
  reset();
  // Without exactly two channels no dialog opens, and this value is returned.
  LONG result = EFFERR_OK;
  if (format.wf.nChannels == 2) {
    int16_t ok = 0;
    result = AskResult(ASKCHANNEL(owner, title, &choice.fLeft, &choice.fRight, &ok), ok);
  }
  CapBuffer(lpcbBuffer, cap);
  return result;
}

}  // namespace kv::effects
