// 10,000 random edits (an undo copy, a cut, and a paste of the cut piece elsewhere) on the editable
// video and audio streams of a one-minute and a one-hour clip: the time per clip shows that the cost
// does not grow with the clip's length.
// Usage: avifile_edit_bench folder (where the two clips are written)
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/avifile/avifile.h"

namespace {

// A clip of 2 x 2 frames at 30 a second and 8 kHz audio, written through the layer itself.
bool WriteClip(const std::string& path, LONG seconds) {
  PAVIFILE file = nullptr;
  if (AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr) != AVIERR_OK) return false;
  AVISTREAMINFO vi{}, ai{};
  vi.fccType = streamtypeVIDEO;
  vi.dwScale = 1;
  vi.dwRate = 30;
  ai.fccType = streamtypeAUDIO;
  ai.dwScale = 1;
  ai.dwRate = 8000;
  PAVISTREAM v = nullptr, a = nullptr;
  BITMAPINFOHEADER bih{40, 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
  PCMWAVEFORMAT pcm{{WAVE_FORMAT_PCM, 1, 8000, 8000, 1}, 8};
  if (AVIFileCreateStream(file, &v, &vi) || AVIStreamSetFormat(v, 0, &bih, sizeof bih) ||
      AVIFileCreateStream(file, &a, &ai) || AVIStreamSetFormat(a, 0, &pcm, sizeof pcm))
    return false;
  uint8_t frame[16] = {}, second[8000] = {};
  for (LONG s = 0; s < seconds; ++s) {
    for (int f = 0; f < 30; ++f)
      if (AVIStreamWrite(v, s * 30 + f, 1, frame, sizeof frame, AVIIF_KEYFRAME, nullptr, nullptr)) return false;
    if (AVIStreamWrite(a, s * 8000, 8000, second, sizeof second, AVIIF_KEYFRAME, nullptr, nullptr)) return false;
  }
  AVIStreamRelease(v);
  AVIStreamRelease(a);
  AVIFileRelease(file);
  return true;
}

double EditSeconds(const std::string& path, int edits) {
  std::vector<PAVISTREAM> current;
  PAVIFILE file = nullptr;
  if (AVIFileOpen(&file, path.c_str(), OF_READ, nullptr) != AVIERR_OK) return -1;
  for (LONG i = 0; i < 2; ++i) {
    PAVISTREAM s = nullptr, e = nullptr;
    AVIFileGetStream(file, &s, 0, i);
    CreateEditableStream(&e, s);
    AVIStreamRelease(s);
    current.push_back(e);
  }
  AVIFileRelease(file);
  std::mt19937 random(12345);
  std::vector<PAVISTREAM> undo(2, nullptr);
  const auto begin = std::chrono::steady_clock::now();
  for (int n = 0; n < edits; ++n) {
    const size_t which = n % 2;
    PAVISTREAM& s = current[which];
    const LONG length = AVIStreamLength(s);
    // The undo copy the clip engine takes before every edit.
    PAVISTREAM clone = nullptr;
    EditStreamClone(s, &clone);
    if (undo[which]) AVIStreamRelease(undo[which]);
    undo[which] = s;
    s = clone;
    LONG start = static_cast<LONG>(random() % length), count = static_cast<LONG>(1 + random() % (length / 10));
    PAVISTREAM piece = nullptr;
    EditStreamCut(s, &start, &count, &piece);
    LONG at = static_cast<LONG>(random() % (AVIStreamLength(s) + 1)), pasted = 0;
    EditStreamPaste(s, &at, &pasted, piece, 0, -1);
    AVIStreamRelease(piece);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  for (PAVISTREAM s : current) AVIStreamRelease(s);
  for (PAVISTREAM s : undo)
    if (s) AVIStreamRelease(s);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  AVIFileInit();
  const int edits = 10000;
  double minute = 0, hour = 0;
  for (auto [name, seconds, result] : {std::tuple{"minute.avi", 60, &minute}, std::tuple{"hour.avi", 3600, &hour}}) {
    const std::string path = std::string(argv[1]) + "/" + name;
    if (!WriteClip(path, seconds)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    *result = EditSeconds(path, edits);
    std::printf("%d edits on a %d-second clip: %.3f s\n", edits, seconds, *result);
  }
  std::printf("hour / minute: %.2f\n", hour / minute);
  AVIFileExit();
  return hour < 1.0 ? 0 : 1;
}
