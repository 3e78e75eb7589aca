/*
 * Sets up a clipboard effect's run and copies the clipboard audio left after mixing.
 */
#include "effects/common/clipboard_loop.h"

namespace kv::effects {

LONG BeginClipboard(Run& run, std::unique_ptr<ClipboardAudio> state) {
  ClipboardAudio& clip = *state;
  // The run takes ownership before Open, so a failed opening is still cleaned up with the run;
  // clip stays valid because the object itself does not move.
  run.state = std::move(state);
  const LONG result = clip.Open(run);
  if (result != EFFERR_OK) return result;
  return run.framesPerChunk / 2 < 1 ? EFFERR_NOMEMORY : EFFERR_OK;
}

LONG CopyClipboardRest(Run& run, Progress& progress, LPPCMSTREAM clip, LONG& remaining, LONG total) {
  while (remaining > 0) {
    if (progress.Cancelled()) return EFFERR_CANCELLED;
    // Reading continues at the clip's current position; with 1000 frames per chunk, 2500 remaining
    // go as 1000, 1000 and 500.
    const LONG n = std::min(run.framesPerChunk, remaining);
    if (_STREAMREAD(clip, run.buffer, n) != n) return EFFERR_READ;
    if (_STREAMWRITE(run.output, run.buffer, n) != n) return EFFERR_WRITE;
    remaining -= n;
    progress.Step(remaining, total);
  }
  return EFFERR_OK;
}

}  // namespace kv::effects
