#include "drawing/waveform/PcmLayout.h"

#include <algorithm>

#include "drawing/waveform/SampleBuffer.h"

namespace wavepen {

bool ReadPcmLayout(PAVISTREAM pavi, LONG lStart, PcmLayout& layout) {
  PCMWAVEFORMAT fmt{};
  LONG cb = sizeof fmt;
  if (AVIStreamReadFormat(pavi, lStart, &fmt, &cb) != AVIERR_OK || cb <= 0) return false;
  if (fmt.wf.wFormatTag != WAVE_FORMAT_PCM) return false;

  layout = PcmLayout{};
  layout.channels = fmt.wf.nChannels;
  layout.blockAlign = fmt.wf.nBlockAlign;
  const int bytesPerSample = (fmt.wBitsPerSample + 7) / 8;
  layout.frameBytes = bytesPerSample * layout.channels;
  // Only 8- and 16-bit mono and stereo are drawn. A format with no channels or no bits has no
  // layout (and no frame size to divide by).
  if (layout.channels == 1 && bytesPerSample == 1) layout.kind = SampleKind::Mono8;
  if (layout.channels == 1 && bytesPerSample == 2) layout.kind = SampleKind::Mono16;
  if (layout.channels == 2 && bytesPerSample == 1) layout.kind = SampleKind::Stereo8;
  if (layout.channels == 2 && bytesPerSample == 2) layout.kind = SampleKind::Stereo16;
  if (layout.kind != SampleKind::None) {
    // A fill reads whole blocks of nBlockAlign bytes; a block larger than the frame (a malformed
    // header) must still leave every fill inside the buffer.
    layout.framesPerFill = kSampleBufferBytes / std::max(layout.frameBytes, layout.blockAlign);
  }
  return true;
}

}  // namespace wavepen
