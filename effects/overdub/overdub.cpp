#include "effects/overdub/overdub.h"

#include <algorithm>

#include "effects/common/clipboard_loop.h"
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
  const LONG result = BeginClipboard(run, std::make_unique<ClipboardAudio>());
  if (result != EFFERR_OK) return result;
  const LONG length = run.State<ClipboardAudio>().Length();
  if (run.lLength > 0) {
    run.outputLength = run.readLength = std::min(length, run.lLength);
  } else {
    run.outputLength = length;
    run.readLength = std::min<LONG>(length, static_cast<LONG>(run.source->info.dwLength) - run.lStart);
  }
  run.pasteLength = run.readLength;
  return EFFERR_OK;
}

// Every sample of the mixed frames the sum of the two; then the rest of the clipboard's audio.
LONG loop(Run& run, Progress& progress) {
  LPPCMSTREAM clip = run.State<ClipboardAudio>().Record();
  LONG total = run.outputLength;
  const LONG result = MixInHalves(
      run, progress, clip, run.readLength, total, run.outputLength, [&](BYTE* first, const BYTE* second, LONG n, LONG) {
        MapSamplePairs(run.layout, first, second, n, [](int x, int c, LONG, int) { return Saturate(x + c); });
        return true;
      });
  if (result != EFFERR_OK) return result;
  return CopyClipboardRest(run, progress, clip, total, run.outputLength);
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
