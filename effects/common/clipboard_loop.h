// The loops of the clipboard effects (crossfade, mix loop, paste mix), which take the place of the
// skeleton's chunk loop: the source's frames in the first half of the work buffer, the
// clipboard's in the second, mixed and written; then what is left of the clipboard's audio
// copied as it is.
#pragma once

#include <algorithm>
#include <memory>

#include "effects/common/clipboard_audio.h"
#include "effects/common/progress.h"

namespace kv::effects {

// begin of a clipboard effect: `state` (a ClipboardAudio, or a module's own kind of one) opened
// on the clipboard's audio and kept as the run's state. Open's failure, or EFFERR_NOMEMORY when
// the buffer cannot hold a frame in each half.
LONG BeginClipboard(Run& run, std::unique_ptr<ClipboardAudio> state);

// `frames` frames of the source from lStart, half a buffer at a time into the first half, and as
// many frames of `clip` into the second half (none read when null). `mix(first, second, n, done)`
// works on the chunk's n frames in place, `done` frames into the mixing; false, a read of its own
// fell short (EFFERR_READ). Each chunk is written to the output and taken off `remaining`, which
// is reported against `total`.
template <class Mix>
LONG MixInHalves(Run& run, Progress& progress, LPPCMSTREAM clip, LONG frames, LONG& remaining, LONG total, Mix mix) {
  const LONG half = run.framesPerChunk / 2;
  BYTE* second = run.buffer + run.cbBuffer / 2;
  _STREAMSEEK(run.source, run.lStart, STREAMSEEK_SET);
  for (LONG done = 0; done < frames;) {
    if (progress.Cancelled()) return EFFERR_CANCELLED;
    const LONG n = std::min(half, frames - done);
    if (_STREAMREAD(run.source, run.buffer, n) != n || (clip && _STREAMREAD(clip, second, n) != n)) return EFFERR_READ;
    if (!mix(run.buffer, static_cast<const BYTE*>(second), n, done)) return EFFERR_READ;
    if (_STREAMWRITE(run.output, run.buffer, n) != n) return EFFERR_WRITE;
    done += n;
    remaining -= n;
    progress.Step(remaining, total);
  }
  return EFFERR_OK;
}

// The `remaining` frames that follow in `clip`, a whole buffer at a time, copied to the output and
// reported against `total`.
LONG CopyClipboardRest(Run& run, Progress& progress, LPPCMSTREAM clip, LONG& remaining, LONG total);

}  // namespace kv::effects
