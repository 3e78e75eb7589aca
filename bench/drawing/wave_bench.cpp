// Draws the waveform of a whole WAV file into 1,000 columns of a memory DC, as one process.
// Usage: drawing_wave_bench FILE.wav draw|quick
#include <cstdio>
#include <cstring>

#include "drawing/waveform/wavepen.h"
#include "platform/kernel/module.h"

// Looks up the WAVEPEN.DLL entry points by name, opens the file's audio stream and makes one draw
// call over its full length into an off-screen bitmap. The second argument only chooses which
// drawing entry is called, so both modes share the same set-up and arguments. The draw call sits
// between init and quit, and its result becomes the exit code after clean-up.
int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "draw") != 0 && std::strcmp(argv[2], "quick") != 0)) {
    std::fprintf(stderr, "usage: %s FILE.wav draw|quick\n", argv[0]);
    return 2;
  }
  HINSTANCE module = LoadLibrary("WAVEPEN.DLL");
  if (reinterpret_cast<uintptr_t>(module) <= 32) {
    std::fprintf(stderr, "WAVEPEN.DLL did not load\n");
    return 1;
  }
  auto entry = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
  auto init = reinterpret_cast<LPFNWAVEPENINIT>(entry(WAVEPEN_INIT));
  auto quit = reinterpret_cast<LPFNWAVEPENQUIT>(entry(WAVEPEN_QUIT));
  auto draw =
      reinterpret_cast<LPFNWAVEPENDRAW>(entry(std::strcmp(argv[2], "quick") == 0 ? WAVEPEN_QUICKDRAW : WAVEPEN_DRAW));

  AVIFileInit();
  PAVISTREAM s = nullptr;
  if (AVIStreamOpenFromFile(&s, argv[1], streamtypeAUDIO, 0, OF_READ, nullptr) != AVIERR_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const int width = 1000, height = 100;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(width, height, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  // A bitmap created without initial bits has undefined contents, so it is cleared before drawing.
  PatBlt(dc, 0, 0, width, height, WHITENESS);

  init();
  RECT rc{0, 0, width, height};
  const LONG length = AVIStreamLength(s);
  // The range begins at the stream's own start, which need not be 0.
  const DRAWERR r = draw(dc, &rc, s, AVIStreamStart(s), length, TRUE, TRUE, FALSE);
  quit();
  std::printf("%s: %d frames into %d columns, result %u\n", argv[2], length, width, r);

  // A bitmap must not be deleted while selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  AVIStreamRelease(s);
  AVIFileExit();
  FreeLibrary(module);
  return r == DRAWERR_OK ? 0 : 1;
}
