// How a module's PREPARE reads the end of its parameter dialog.
#pragma once

#include <cstdint>

#include "effects/common/channels.h"
#include "platform/avifile/avifile.h"
#include "platform/kernel/windef.h"
#include "streamhelp/askdlg.h"

namespace kv::effects {

// A dialog function's own failure (EFFERR_NOSLIDER) stands; then OK goes on, Cancel is
// EFFERR_CANCELLED, and a dialog that could not be created is EFFERR_NODIALOG, never a run with
// values nobody chose. `ok` is read by reference, after the dialog function in the same call
// (AskResult(ASKCHANNEL(..., &ok), ok)) has written it.
constexpr LONG AskResult(LONG result, const int16_t& ok) {
  if (result != EFFERR_OK) return result;
  if (ok == 1) return EFFERR_OK;
  return ok == 0 ? EFFERR_CANCELLED : EFFERR_NODIALOG;
}

// One level for the stream's layout: ASKMONOLEVEL on a mono stream, ASKMONOLEVELCHANNELS with the
// channel choice on a stereo one; the dialog's end as AskResult gives it, EFFERR_STREAMINFO when the
// format cannot be read and EFFERR_LAYOUT for other channel counts.
LONG AskLevelForLayout(PAVISTREAM stream, HWND owner, LPCSTR title, double* level, double minimum, double maximum,
                       int16_t* left, int16_t* right);

// PREPARE of a module that asks only for the channels (normalize, invert, clear): the format read
// (EFFERR_STREAMINFO when it cannot be), `reset` to the built-in parameters, then on a stereo
// stream ASKCHANNEL with `title` into `choice`, its end as AskResult gives it. The work buffer is
// capped at `cap` whatever the dialog's end.
LONG PrepareChannelChoice(PAVISTREAM stream, HWND owner, LPCSTR title, void (*reset)(), ChannelChoice& choice,
                          LONG* lpcbBuffer, LONG cap);

}  // namespace kv::effects
