#include "effects/overdub/overdub.h"

#include <algorithm>

#include "effects/common/clipboard_audio.h"
#include "effects/common/progress.h"
#include "effects/common/sample_map.h"

namespace kv::effects::overdub {
namespace {

LONG prepare(PAVISTREAM, LONG, LONG, LONG* lpcbBuffer, HWND) {
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

// The output: the mixed frames replace as many of the stream's from lStart; the clipboard audio
// beyond them (only without a length) follows them.
LONG begin(Run& run) {
  auto clip = std::make_unique<ClipboardAudio>();
  const LONG result = clip->Open(run);
  const LONG length = clip->Length();
  run.state = std::move(clip);
  if (result != EFFERR_OK) return result;
  if (run.framesPerChunk / 2 < 1) return EFFERR_NOMEMORY;
  if (run.lLength > 0) {
    run.outputLength = run.readLength = std::min(length, run.lLength);
  } else {
    run.outputLength = length;
    run.readLength = std::min<LONG>(length, static_cast<LONG>(run.source->info.dwLength) - run.lStart);
  }
  run.pasteLength = run.readLength;
  return EFFERR_OK;
}

LONG loop(Run& run, Progress& progress) {
  const ClipboardAudio& clip = run.State<ClipboardAudio>();
  const LONG half = run.framesPerChunk / 2;
  BYTE* second = run.buffer + run.cbBuffer / 2;
  LONG total = run.outputLength;
  _STREAMSEEK(run.source, run.lStart, STREAMSEEK_SET);
  for (LONG mixing = run.readLength; mixing > 0;) {
    if (progress.Cancelled()) return EFFERR_CANCELLED;
    const LONG n = std::min(half, mixing);
    if (_STREAMREAD(run.source, run.buffer, n) != n || _STREAMREAD(clip.Record(), second, n) != n) return EFFERR_READ;
    MapSamplePairs(run.layout, run.buffer, second, n, [](int x, int c, LONG, int) { return Saturate(x + c); });
    if (_STREAMWRITE(run.output, run.buffer, n) != n) return EFFERR_WRITE;
    mixing -= n;
    total -= n;
    progress.Step(total, run.outputLength);
  }
  while (total > 0) {
    if (progress.Cancelled()) return EFFERR_CANCELLED;
    const LONG n = std::min(run.framesPerChunk, total);
    if (_STREAMREAD(clip.Record(), run.buffer, n) != n) return EFFERR_READ;
    if (_STREAMWRITE(run.output, run.buffer, n) != n) return EFFERR_WRITE;
    total -= n;
    progress.Step(total, run.outputLength);
  }
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Paste Mix",
    .description = "Mix clipboard data with current file.",
    .needsSelection = 0,
    .needsNoSelection = 0,
    .needsClipboard = 1,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Mixing while pasting...",
    .reset = nullptr,
    .prepare = prepare,
    .begin = begin,
    .process = nullptr,
    .end = nullptr,
    .idle = [](LONG) { return false; },
    .loop = loop,
};

}  // namespace kv::effects::overdub
