// Opens a clip, makes ten cuts spread over it and saves it through CMClip::Save (temporary file in
// the target's folder, flushed, renamed over the target, clip reopened).
// Usage: saving_bench in.avi out.avi
#include <cstdio>
#include <memory>

#include "engine/CMClip.h"
#include "engine/CMStream.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s in.avi out.avi\n", argv[0]);
    return 2;
  }
  AVIFileInit();
  int result = 0;
  {
    auto clip = std::make_unique<CMClip>(argv[1], &result);
    if (result != CLIPERR_OK) {
      std::fprintf(stderr, "cannot open %s: %d\n", argv[1], result);
      return 1;
    }
    CMStream* video = nullptr;
    AVISTREAMINFO info{};
    if (clip->GetStream(&video, streamtypeVIDEO, 0) != CLIPERR_OK || video->GetStreamInfo(&info) != CLIPERR_OK) {
      std::fprintf(stderr, "no video stream\n");
      return 1;
    }
    const LONG rate = static_cast<LONG>(info.dwRate / (info.dwScale ? info.dwScale : 1));
    const LONG frames = static_cast<LONG>(info.dwLength);
    // Ten cuts of two frames, one in each tenth of what is left.
    for (LONG k = 0; k < 10; k++) {
      CMTimeValue start(frames / 10 * k + frames / 20 - 2 * k, rate), length(2, rate);
      if ((result = clip->Cut(&start, &length)) != CLIPERR_OK) {
        std::fprintf(stderr, "cut %ld failed: %d\n", static_cast<long>(k), result);
        return 1;
      }
    }
    result = clip->Save(argv[2], nullptr);
    if (result != CLIPERR_OK) std::fprintf(stderr, "save failed: %d\n", result);
  }
  AVIClearClipboard();
  AVIFileExit();
  return result == CLIPERR_OK ? 0 : 1;
}
