// Saves a clip as the clip engine does (every stream made editable, AVISaveV with the default
// options, so uncompressed video and PCM audio are copied) and reports the time and peak memory.
// Usage: avifile_save_bench in.avi out.avi
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/avifile/avifile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s in.avi out.avi\n", argv[0]);
    return 2;
  }
  const auto begin = std::chrono::steady_clock::now();
  AVIFileInit();
  PAVIFILE file = nullptr;
  if (AVIFileOpen(&file, argv[1], OF_READ, nullptr) != AVIERR_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<PAVISTREAM> streams;
  for (LONG i = 0;; ++i) {
    PAVISTREAM s = nullptr, e = nullptr;
    if (AVIFileGetStream(file, &s, 0, i) != AVIERR_OK) break;
    CreateEditableStream(&e, s);
    AVIStreamRelease(s);
    streams.push_back(e);
  }
  AVIFileRelease(file);
  HRESULT hr = AVISaveV(argv[2], nullptr, nullptr, static_cast<int>(streams.size()), streams.data(), nullptr);
  for (PAVISTREAM s : streams) AVIStreamRelease(s);
  AVIFileExit();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("save %.3f s, peak memory %.1f MB, result 0x%08X\n", seconds, usage.ru_maxrss / 1024.0,
              static_cast<unsigned>(hr));
  return hr == AVIERR_OK ? 0 : 1;
}
