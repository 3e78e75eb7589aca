// "MONOLEVELCHANNELS": one level on a slider and the channels.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"

namespace {

using namespace kv::sndweave;

// These stand at file scope because SingleLevelProc takes plain function pointers, and a lambda
// that captures cannot become one.
SingleLevel level;
int16_t left = 1, right = 1;

}  // namespace

LONG ASKMONOLEVELCHANNELS(HWND owner, LPCSTR title, double* value, double min, double max, int16_t* pLeft,
                          int16_t* pRight, int16_t* ok) {
  level = SingleLevel{*value, min, max, owner};
  left = *pLeft;
  right = *pRight;
  // The level and both channels are copied back together, and only after a nonzero end code;
  // Cancel changes none of them.
  return AskWithSliders("MONOLEVELCHANNELS", owner, MONOLEVELCHANNELSDLGPROC, reinterpret_cast<LPARAM>(title), ok, [&] {
    *value = level.value;
    *pLeft = left;
    *pRight = right;
  });
}

BOOL MONOLEVELCHANNELSDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return SingleLevelProc(
      dlg, message, wParam, lParam, level, [](HWND d) { CheckBothChannels(d); },
      [](HWND d) { ReadChannels(d, &left, &right); });
}
