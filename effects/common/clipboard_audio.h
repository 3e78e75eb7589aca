// The audio on the AVI clipboard as the clipboard effects read it: the first audio stream of the
// clipboard's file, converted into the clip's format when the two differ, in a PCMSTREAM record.
#pragma once

#include "effects/common/effect_module.h"

namespace kv::effects {

class ClipboardAudio : public RunState {
 public:
  ClipboardAudio() = default;
  // Closes the record and releases the streams and the file.
  ~ClipboardAudio() override;
  ClipboardAudio(const ClipboardAudio&) = delete;
  ClipboardAudio& operator=(const ClipboardAudio&) = delete;

  // Gets the clipboard's audio for the run's source. EFFERR_NOCLIPBOARD when the clipboard holds
  // no file, the file no audio stream, or the stream no frame; otherwise the codes of
  // _STREAMSAMEFORMAT, _STREAMCONVERT (which uses the run's buffer and reports to its window)
  // and _STREAMOPEN.
  LONG Open(const Run& run);

  LPPCMSTREAM Record() const { return record_; }
  LONG Length() const { return record_ ? static_cast<LONG>(record_->info.dwLength) : 0; }

 private:
  PAVIFILE file_ = nullptr;
  PAVISTREAM stream_ = nullptr;     // as the clipboard holds it
  PAVISTREAM converted_ = nullptr;  // in the clip's format, when it differs
  LPPCMSTREAM record_ = nullptr;
};

}  // namespace kv::effects
