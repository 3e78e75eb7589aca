/*
 * Opens the clipboard's audio in steps, each storing what it acquired in a member. A failing step
 * just returns, and the destructor releases whatever was reached.
 */
#include "effects/common/clipboard_audio.h"

#include "streamhelp/streamconvert.h"

namespace kv::effects {

ClipboardAudio::~ClipboardAudio() {
  // The record goes first, since it was opened on one of the streams released below.
  _STREAMCLOSE(record_);
  if (converted_) AVIStreamRelease(converted_);
  if (stream_) AVIStreamRelease(stream_);
  if (file_) AVIFileRelease(file_);
}

LONG ClipboardAudio::Open(const Run& run) {
  // The call can succeed and still give no file, so the pointer is checked too.
  if (AVIGetFromClipboard(&file_) != AVIERR_OK || !file_) return EFFERR_NOCLIPBOARD;
  if (AVIFileGetStream(file_, &stream_, streamtypeAUDIO, 0) != AVIERR_OK || !stream_) return EFFERR_NOCLIPBOARD;
  int16_t same = 0;
  LONG result = _STREAMSAMEFORMAT(run.stream, stream_, &same);
  if (result != EFFERR_OK) return result;
  if (!same) {
    // A local copy, so the source's own format record is not handed out through a non-const
    // pointer.
    WAVEFORMATEX format = run.source->wfx;
    result = _STREAMCONVERT(stream_, 0, -1, &format, &converted_, run.buffer, run.cbBuffer,
                            WordToHandle<HWND>(HIWORD(run.dwNotify)), LOWORD(run.dwNotify), run.wParam);
    if (result != EFFERR_OK) return result;
  }
  if ((result = _STREAMOPEN(converted_ ? converted_ : stream_, &record_)) != EFFERR_OK) return result;
  return Length() > 0 ? EFFERR_OK : EFFERR_NOCLIPBOARD;
}

}  // namespace kv::effects
