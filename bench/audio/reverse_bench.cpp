// Reverses the whole audio of a WAV file through the effect host, as the editor applies an
// effect to a clip's audio, and saves the result as a new WAV file:
//   audio_reverse_bench IN.wav OUT.wav
// run.sh times it against SoX doing the same work.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/CMAudioEffectHost.h"
#include "platform/avifile/avifile.h"
#include "platform/kernel/memory.h"

namespace {

int fail(const char* what, long code) {
  std::fprintf(stderr, "audio_reverse_bench: %s (%ld)\n", what, code);
  return 1;
}

// The clip's audio written into a new WAV file, a bounded chunk at a time.
int save(PAVISTREAM stream, const char* path) {
  AVISTREAMINFO si{};
  WAVEFORMATEX format{};
  LONG cbFormat = sizeof format;
  if (AVIStreamInfo(stream, &si, sizeof si) != AVIERR_OK ||
      AVIStreamReadFormat(stream, 0, &format, &cbFormat) != AVIERR_OK || format.nBlockAlign == 0)
    return fail("no stream information", 0);
  PAVIFILE file = nullptr;
  HRESULT hr = AVIFileOpen(&file, path, OF_CREATE | OF_WRITE, nullptr);
  if (hr != AVIERR_OK) return fail("cannot create the output", hr);
  PAVISTREAM out = nullptr;
  int rc = 0;
  if ((hr = AVIFileCreateStream(file, &out, &si)) != AVIERR_OK ||
      (hr = AVIStreamSetFormat(out, 0, &format, sizeof(PCMWAVEFORMAT))) != AVIERR_OK) {
    rc = fail("cannot make the output stream", hr);
  } else {
    const LONG framesPerChunk = 262144 / format.nBlockAlign;
    std::vector<BYTE> chunk(static_cast<size_t>(framesPerChunk) * format.nBlockAlign);
    for (LONG pos = 0; pos < static_cast<LONG>(si.dwLength) && rc == 0;) {
      LONG bytes = 0, frames = 0;
      hr = AVIStreamRead(stream, pos, framesPerChunk, chunk.data(), static_cast<LONG>(chunk.size()), &bytes, &frames);
      if (hr != AVIERR_OK || frames <= 0) {
        rc = fail("read failed", hr);
      } else if ((hr = AVIStreamWrite(out, pos, frames, chunk.data(), bytes, 0, nullptr, nullptr)) != AVIERR_OK) {
        rc = fail("write failed", hr);
      }
      pos += frames;
    }
  }
  if (out) AVIStreamRelease(out);
  AVIFileRelease(file);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: audio_reverse_bench IN.wav OUT.wav\n");
    return 2;
  }
  AVIFileInit();
  PAVISTREAM file = nullptr;
  HRESULT hr = AVIStreamOpenFromFile(&file, argv[1], streamtypeAUDIO, 0, OF_READ, nullptr);
  if (hr != AVIERR_OK) return fail("cannot open the input", hr);
  PAVISTREAM clip = nullptr;
  hr = CreateEditableStream(&clip, file);
  AVIStreamRelease(file);
  if (hr != AVIERR_OK) return fail("no editable stream", hr);

  int rc = 0;
  {
    CMAudioEffectHost host(nullptr);
    int index = -1;
    for (int i = 0; i < host.GetCount(); ++i) {
      EFFECTINFO info{};
      if (host.GetInfo(i, &info) == EFFERR_OK && std::strcmp(info.szName, "Reverse") == 0) index = i;
    }
    if (index < 0) return fail("no Reverse module in the program directory", 0);
    std::unique_ptr<CMAudioEffect> effect(host.LoadEffect(index));
    if (!effect) return fail("Reverse does not load", 0);

    // The work buffer as the audio stream takes it: 256 KB, halved down to 32 KB.
    LONG cb = 262144;
    HGLOBAL block = nullptr;
    while (cb >= 32768 && !(block = GlobalAlloc(GMEM_FIXED, static_cast<DWORD>(cb)))) cb /= 2;
    if (!block) return fail("no work buffer", EFFERR_NOMEMORY);
    void* buffer = GlobalLock(block);
    AVISTREAMINFO si{};
    AVIStreamInfo(clip, &si, sizeof si);
    const LONG count = static_cast<LONG>(si.dwLength);
    LONG result = effect->Prepare(clip, 0, count, &cb, nullptr);
    if (result == EFFERR_OK) result = effect->Start(clip, 0, count, buffer, cb, 0, 0);
    effect.reset();
    GlobalUnlock(block);
    GlobalFree(block);
    if (result != EFFERR_OK) rc = fail("Reverse failed", 2000 + result);
    if (rc == 0) rc = save(clip, argv[2]);
    AVIStreamRelease(clip);
  }
  AVIFileExit();
  return rc;
}
