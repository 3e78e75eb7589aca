// The skeleton of an effect module. The skeleton (this folder, built into every module) holds the
// exports, the chunk loop of START, progress and cancel, and the paste back; a module's own folder
// defines kEffect: its texts and flags, its parameters' reset, its PREPARE and its inner loop.
//
// START, as the skeleton runs it:
//   first report (0) -> open the source record -> check the range and the layout -> module's
//   begin -> create the output record -> the chunk loop (or the module's own loop): for each
//   chunk, cancel check, read (forward, or from the end backward) while there is source to read,
//   module's process, write, report -> paste the output over the range -> module's end -> close
//   both records -> last report (100).
// Every exit after the first report passes through the closing steps, so a started operation
// always ends with a report of 100 when reports are on, and no record stays open.
//
// By default the loop reads, processes and writes the range itself; begin may set other lengths:
// output longer than what is read (a tail, in silence past the source's end), nothing read at all
// (generated output), and the length replaced at lStart by the paste.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/common/effectinfo.h"
#include "effects/common/layout.h"
#include "streamhelp/pcmstream.h"

namespace kv::effects {

enum class ReadOrder { kForward, kBackward };

class Progress;

// What a module keeps for one START (open clipboard records, a delay line's position); destroyed
// by the skeleton after the module's end.
struct RunState {
  virtual ~RunState() = default;
};

// One START call.
struct Run {
  PAVISTREAM stream = nullptr;  // the caller's editable stream
  LONG lStart = 0;              // the range, in frames
  LONG lLength = 0;
  DWORD dwNotify = 0;  // START's progress target, for work that reports on its own
  WPARAM wParam = 0;
  BYTE* buffer = nullptr;  // the chunk buffer (the host's work buffer unless begin carves it)
  LONG cbBuffer = 0;
  LPPCMSTREAM source = nullptr;
  LPPCMSTREAM output = nullptr;
  int layout = 0;  // LAYOUT_*
  LONG framesPerChunk = 0;
  ReadOrder order = ReadOrder::kForward;
  bool readSource = true;  // false: chunks are not read, the buffer holds what process leaves
  // Set to lLength before begin, which may change them.
  LONG outputLength = 0;            // frames written to the output; the progress total
  LONG readLength = 0;              // frames read from the source from lStart on (at most outputLength)
  LONG pasteLength = 0;             // frames of the source replaced at lStart by all of the output
  std::unique_ptr<RunState> state;  // the module's own, for begin, process, loop and end

  template <class T>
  T& State() {
    return static_cast<T&>(*state);
  }
};

// One chunk of the output: `count` frames at `frames`, the first of them `offset` frames into the
// output. `read`: the frames were read from the source; otherwise the source has ended (or is
// not read) and the buffer holds what the last chunk left.
struct Chunk {
  BYTE* frames;
  LONG count;
  LONG offset;
  bool read;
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
  // After the source is open and checked, before the output is made; may change the order, the
  // reading, the lengths, the chunk buffer, and make the run's state. Null: nothing. A nonzero
  // result ends the run with it.
  LONG (*begin)(Run& run);
  // The inner loop over one chunk, in place. A nonzero result ends the run with it.
  LONG (*process)(Run& run, const Chunk& chunk);
  // Once begin was called, whatever its result and however the run ends. Null: nothing.
  void (*end)(Run& run);
  // Whether a START with this range has nothing to do: no record is opened, the result is 0.
  // Null: when lLength is 0.
  bool (*idle)(LONG lLength) = nullptr;
  // A module's own chunk loop in place of the skeleton's, between the output's creation and the
  // paste (a second input, phases). Null: the skeleton's loop.
  LONG (*loop)(Run& run, Progress& progress) = nullptr;
  // A module's own START (work before the skeleton's run). Null: RunStart.
  LONG(*start)
  (PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer, DWORD dwNotify,
   WPARAM wParam) = nullptr;
};

// Defined by each module.
extern const EffectModule kEffect;

// Common steps of PREPARE.
inline constexpr LONG kDefaultBufferCap = 32768;
// Reads the stream's format at position 0 into a 16-byte PCM record; EFFERR_STREAMINFO on failure.
LONG ReadPcmFormat(PAVISTREAM stream, PCMWAVEFORMAT& format);
// Lowers *lpcbBuffer to cap; never raises it.
void CapBuffer(LONG* lpcbBuffer, LONG cap);

// START for `module`: its own start, or RunStart (the exported START runs it for kEffect).
LONG StartEffect(const EffectModule& module, PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer,
                 LONG cbBuffer, DWORD dwNotify, WPARAM wParam);

// START's skeleton for `module`.
LONG RunStart(const EffectModule& module, PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer,
              DWORD dwNotify, WPARAM wParam);

}  // namespace kv::effects
