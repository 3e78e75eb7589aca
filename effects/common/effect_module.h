// The skeleton of an effect module. The skeleton (this folder, built into every module) holds the
// exports, the chunk loop of START, progress and cancel, and the paste back; a module's own folder
// defines kEffect: its texts and flags, its parameters' reset, its PREPARE and its inner loop.
//
// START, as the skeleton runs it:
//   first report (0) -> open the source record -> check the range and the layout -> create the
//   output record -> module's begin -> for each chunk: cancel check, read (forward, or from the end
//   backward), module's process, write, report -> paste the output over the range -> module's end
//   -> close both records -> last report (100).
// Every exit after the first report passes through the closing steps, so a started operation
// always ends with a report of 100 when reports are on, and no record stays open.
#pragma once

#include <cstdint>

#include "effects/common/effectinfo.h"
#include "effects/common/layout.h"
#include "streamhelp/pcmstream.h"

namespace kv::effects {

enum class ReadOrder { kForward, kBackward };

// One START call.
struct Run {
  PAVISTREAM stream = nullptr;  // the caller's editable stream
  LONG lStart = 0;              // the range, in frames
  LONG lLength = 0;
  BYTE* buffer = nullptr;  // the chunk buffer (the host's work buffer unless begin carves it)
  LONG cbBuffer = 0;
  LPPCMSTREAM source = nullptr;
  LPPCMSTREAM output = nullptr;
  int layout = 0;  // LAYOUT_*
  LONG framesPerChunk = 0;
  ReadOrder order = ReadOrder::kForward;
  bool readSource = true;  // false: chunks are not read, the buffer holds what process leaves
  void* state = nullptr;   // the module's own, for begin, process and end
};

// One chunk of the range: `count` frames at `frames`, the first of them `offset` frames into the
// range.
struct Chunk {
  BYTE* frames;
  LONG count;
  LONG offset;
};

struct EffectModule {
  const char* name;         // GETINFO's szName
  const char* description;  // GETINFO's szDescription
  int16_t needsSelection, needsNoSelection, needsClipboard, monoOnly, stereoOnly;
  const char* caption;  // the text of the progress reports (at most 23 characters)
  // INIT: back to the built-in parameters (a module may stay mapped between loads).
  void (*reset)();
  // PREPARE; null: nothing to ask, the buffer capped at 32768 bytes.
  LONG (*prepare)(PAVISTREAM stream, LONG lStart, LONG lLength, LONG* lpcbBuffer, HWND hwndOwner);
  // After the records are open and before the first chunk; may change the order, the reading, the
  // chunk buffer. Null: nothing. A nonzero result ends the run with it.
  LONG (*begin)(Run& run);
  // The inner loop over one chunk, in place. A nonzero result ends the run with it.
  LONG (*process)(Run& run, const Chunk& chunk);
  // After a successful paste, or when the run ends early once begin succeeded. Null: nothing.
  void (*end)(Run& run);
};

// Defined by each module.
extern const EffectModule kEffect;

// Common steps of PREPARE.
inline constexpr LONG kDefaultBufferCap = 32768;
// Reads the stream's format at position 0 into a 16-byte PCM record; EFFERR_STREAMINFO on failure.
LONG ReadPcmFormat(PAVISTREAM stream, PCMWAVEFORMAT& format);
// Lowers *lpcbBuffer to cap; never raises it.
void CapBuffer(LONG* lpcbBuffer, LONG cap);

// START's skeleton for `module` (the exported START runs it for kEffect).
LONG RunStart(const EffectModule& module, PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer,
              DWORD dwNotify, WPARAM wParam);

}  // namespace kv::effects
