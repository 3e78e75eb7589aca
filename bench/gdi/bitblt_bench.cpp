// BitBlt SRCCOPY of a whole 1024 x 768 x 32 bitmap against memcpy of the same bytes.
// Prints both times per frame and their ratio (memcpy time / BitBlt time; 1.0 is memcpy speed).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

// Each timed lambda runs kRounds times kFrames, or 7 x 60 = 420 times; the first table heading
// below spells these numbers out as text.
constexpr int kWidth = 1024, kHeight = 768, kFrames = 60, kRounds = 7;

// The smallest round average is kept rather than the mean, so a round slowed by other work on the
// machine does not raise the result.
template <class F>
double BestMsPerFrame(F&& f) {
  double best = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) f();
    std::chrono::duration<double, std::milli> dt = std::chrono::steady_clock::now() - t0;
    best = std::min(best, dt.count() / kFrames);
  }
  return best;
}

}  // namespace

int main() {
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  HBITMAP sb = CreateBitmap(kWidth, kHeight, 1, 32, nullptr), db = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  // SelectObject returns the bitmap each DC held before. Both go back in at the end, since a
  // bitmap should not be deleted while it is selected into a DC.
  HGDIOBJ so = SelectObject(src, sb), dso = SelectObject(dst, db);
  PatBlt(src, 0, 0, kWidth, kHeight, WHITENESS);

  const size_t bytes = size_t{kWidth} * kHeight * 4;
  std::vector<uint8_t> a(bytes, 0xFF), b(bytes, 0);
  volatile uint8_t sink = 0;

  double blit = BestMsPerFrame([&] { BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY); });
  double copy = BestMsPerFrame([&] {
    std::memcpy(b.data(), a.data(), bytes);
    // Reading one copied byte into a volatile keeps the compiler from dropping the memcpy as a
    // store nobody uses.
    sink = sink + b[bytes / 2];
  });
  double invert = BestMsPerFrame([&] { BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCINVERT); });

  std::printf("%-34s %10s\n", "1024x768x32, best of 7 x 60 frames", "ms/frame");
  std::printf("%-34s %10.3f\n", "BitBlt SRCCOPY", blit);
  std::printf("%-34s %10.3f\n", "memcpy of the same bytes", copy);
  std::printf("%-34s %10.3f\n", "BitBlt SRCINVERT (for reference)", invert);
  // A copy of 0.30 ms and a blit of 0.40 ms print 0.75, so a higher ratio means a faster BitBlt.
  std::printf("ratio memcpy/BitBlt SRCCOPY: %.2f (target >= 0.50)\n", copy / blit);

  SelectObject(src, so);
  SelectObject(dst, dso);
  DeleteObject(sb);
  DeleteObject(db);
  DeleteDC(src);
  DeleteDC(dst);
  return 0;
}
