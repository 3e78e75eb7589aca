// Opens arbitrary bytes as an AVI and as a WAV file, then reads, searches and decodes what opened.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/avifile/avifile.h"

namespace {

// The lambda runs at the first call only, so every input overwrites the same file. mkstemp fills
// in the name in place; its descriptor is closed because the file is later opened by path.
const std::string& scratchPath() {
  static std::string path = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-riff-fuzz-XXXXXX").string();
    int fd = mkstemp(tmpl.data());
    if (fd >= 0) close(fd);
    return tmpl;
  }();
  return path;
}

void exercise(PAVIFILE file) {
  AVIFILEINFO fi;
  AVIFileInfo(file, &fi, sizeof fi);
  for (LONG i = 0; i < 4; ++i) {
    PAVISTREAM s = nullptr;
    if (AVIFileGetStream(file, &s, 0, i) != AVIERR_OK) break;
    const LONG start = AVIStreamStart(s), length = AVIStreamLength(s);
    std::vector<uint8_t> buf;
    // The cap of 64 reads keeps a stream that claims a huge length from stalling the run.
    for (LONG n = 0, pos = start; n < 64 && pos < start + length; ++n) {
      LONG bytes = 0, samples = 0;
      // With a null buffer the call only reports how many bytes and samples a convenient read
      // would give; the next call reads them.
      if (AVIStreamRead(s, pos, AVISTREAMREAD_CONVENIENT, nullptr, 0, &bytes, &samples) != AVIERR_OK) break;
      // At least one byte, so that data() is not null, which would turn the read into another size
      // query.
      buf.resize(static_cast<size_t>(bytes > 0 ? bytes : 1));
      // Without samples pos would not move, and the remaining passes would repeat the same read.
      if (AVIStreamRead(s, pos, samples, buf.data(), bytes, &bytes, &samples) != AVIERR_OK || samples <= 0) break;
      pos += samples;
    }
    AVIStreamFindSample(s, length / 2, FIND_PREV | FIND_KEY);
    AVIStreamFindSample(s, length / 2, FIND_NEXT | FIND_ANY);
    if (PGETFRAME frames = AVIStreamGetFrameOpen(s, nullptr)) {
      for (LONG f = 0; f < 4 && f < length; ++f) AVIStreamGetFrame(frames, start + f);
      AVIStreamGetFrameClose(frames);
    }
    PAVISTREAM edit = nullptr;
    if (CreateEditableStream(&edit, s) == AVIERR_OK) {
      // Cuts out the middle third and pastes it at position 0: with a length of 9, the cut asks
      // for 3 samples from position 3.
      LONG at = length / 3, len = length / 3;
      PAVISTREAM piece = nullptr;
      if (EditStreamCut(edit, &at, &len, &piece) == AVIERR_OK) {
        LONG pos = 0, pasted = 0;
        EditStreamPaste(edit, &pos, &pasted, piece, 0, -1);
        AVIStreamRelease(piece);
      }
      AVIStreamRelease(edit);
    }
    AVIStreamRelease(s);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool init = (AVIFileInit(), true);
  (void)init;
  const std::string& path = scratchPath();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  // Naming the handler class sends the same bytes through both readers, whatever format they
  // resemble.
  for (CLSID clsid : {CLSID_AVIFile, CLSID_WAVFile}) {
    PAVIFILE file = nullptr;
    if (AVIFileOpen(&file, path.c_str(), OF_READ, &clsid) == AVIERR_OK) {
      exercise(file);
      AVIFileRelease(file);
    }
  }
  return 0;
}
