// The filmstrip trailer and frame reader on arbitrary files; a file that opens must also take
// one more frame and open again with it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "handlers/filmstrip/filmfmt/FilmStripFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The memory file is made once and refilled by every run through its /proc path.
  static int fd = memfd_create("filmstrip", 0);
  static char path[64];
  if (fd < 0) return 0;
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  // Truncating first removes the tail that a longer earlier input would leave.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

  LONG frames = 0;
  SHORT width = 0, height = 0;
  {
    // f is destroyed at the end of this block, before the file is opened again to look for the
    // added frame.
    FilmStripFile f;
    FilmStripHeader h;
    if (!f.Open(path, MMIO_READWRITE, h)) return 0;
    frames = f.NumFrames();
    width = f.Width();
    height = f.Height();
    for (LONG i = 0; i < frames && i < 8; ++i) {
      CMDib dib;
      LONG n = f.ReadFrame(i, dib);
      // A read must fail with -1 or give a whole frame, however damaged the file is.
      if (n != -1 && n != static_cast<LONG>(f.FrameSize())) __builtin_trap();
    }
    if (frames == 0 || static_cast<long long>(width) * height > (1 << 16)) return 0;
    CMDib dib;
    if (!dib.Size(width, height, 24)) return 0;
    // Index frames is one past the last: with 3 frames this writes number 3, and the second open
    // must count 4.
    if (f.WriteFrame(frames, dib) != static_cast<LONG>(f.FrameSize())) return 0;
  }
  FilmStripFile again;
  FilmStripHeader h;
  if (!again.Open(path, MMIO_READ, h) || again.NumFrames() != frames + 1 || again.Width() != width) __builtin_trap();
  return 0;
}
