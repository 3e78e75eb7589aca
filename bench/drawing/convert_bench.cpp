// CONVERTDIB at 640 x 480: 16 to 24 bits beside libswscale's rgb555le to bgr24 conversion, and
// 24 to 8 bits beside a plain search of the 256 palette entries for every pixel (the results must
// be identical). Usage: drawing_convert_bench [picture.bgr24 palette.rgb24]; without files a
// generated picture and palette are used.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "drawing/frames/framepen.h"
#include "platform/kernel/module.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Loads FRAMEPEN.DLL, prepares a 24-bit picture and a 256-colour palette, and times CONVERTDIB in
// two directions against a rival each. The 16-bit input is itself made by CONVERTDIB, and both 16
// to 24 converters then read the same bytes. In the 8-bit test one Dib supplies the palette and
// receives the pixels. Only a difference between the 8-bit results, or a failed set-up, makes the
// exit code nonzero; a missed speed target is just printed.
constexpr int kW = 640, kH = 480;
using Bytes = std::vector<uint8_t>;

struct Dib {
  Bytes format;
  Bytes bits;
  // The colour table follows the header directly, and biCompression stays 0 (BI_RGB), which at 16
  // bits means 5-5-5 pixels. WIDTHBYTES rounds a row up to 4 bytes; at this width rows take 1,920,
  // 1,280 or 640 bytes for 24, 16 or 8 bits, so none has padding.
  Dib(int bitCount, int colors) : format(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(colors), 0) {
    auto* h = header();
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = kW;
    h->biHeight = kH;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bitCount);
    h->biClrUsed = static_cast<DWORD>(colors);
    bits.assign(static_cast<size_t>(WIDTHBYTES(kW * bitCount)) * kH, 0);
  }
  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(format.data()); }
  RGBQUAD* table() { return reinterpret_cast<RGBQUAD*>(format.data() + sizeof(BITMAPINFOHEADER)); }
};

// The best time of one run, in milliseconds, over enough runs to fill about half a second.
double BestMs(const std::function<void()>& run) {
  using clock = std::chrono::steady_clock;
  double best = 1e30;
  const auto start = clock::now();
  int runs = 0;
  // A slow conversion still gets 5 runs, so one of 200 ms takes a second in all; a very fast one
  // stops at 10,000 runs before the half second is up.
  while (runs < 5 || (clock::now() - start < std::chrono::milliseconds(500) && runs < 10000)) {
    const auto t0 = clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    ++runs;
  }
  return best;
}

Bytes ReadFile(const char* path) {
  // A file that cannot be opened yields an empty vector, which the size check in main rejects.
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The reference: every pixel searches all entries (least squared distance, the first on ties).
void PlainSearch(const Dib& src, const RGBQUAD* table, int n, Bytes& out) {
  const size_t srcStride = WIDTHBYTES(kW * 24), dstStride = WIDTHBYTES(kW * 8);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = src.bits.data() + srcStride * y + 3 * x;
      int best = 0, bestD = INT_MAX;
      for (int i = 0; i < n; ++i) {
        const int db = table[i].rgbBlue - p[0], dg = table[i].rgbGreen - p[1], dr = table[i].rgbRed - p[2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
          bestD = d;
          best = i;
          // No later entry can beat a distance of 0, so stopping here cannot change the result.
          if (d == 0) break;
        }
      }
      out[dstStride * y + x] = static_cast<uint8_t>(best);
    }
}

}  // namespace

int main(int argc, char** argv) {
  HINSTANCE module = LoadLibrary("FRAMEPEN.DLL");
  // LoadLibrary reports failure as a value up to 32, not just as null.
  if (reinterpret_cast<uintptr_t>(module) <= 32) {
    std::fprintf(stderr, "FRAMEPEN.DLL did not load\n");
    return 1;
  }
  auto convert =
      reinterpret_cast<LPFNFRAMEPENCONVERTDIB>(reinterpret_cast<void*>(GetProcAddress(module, "CONVERTDIB")));

  // The picture (24 bits) and the palette.
  Dib pic(24, 0), pal(8, 256);
  std::mt19937 rng(7);
  if (argc >= 3) {
    const Bytes raw = ReadFile(argv[1]), colours = ReadFile(argv[2]);
    if (raw.size() < size_t{kW} * kH * 3 || colours.size() < 768) {
      std::fprintf(stderr, "need a %dx%d bgr24 picture and a 256-colour rgb24 palette\n", kW, kH);
      return 1;
    }
    // The file's rows run from the top, but a positive biHeight stores the bottom row first, so
    // file row 0 goes to DIB row 479.
    for (int y = 0; y < kH; ++y)
      std::memcpy(pic.bits.data() + size_t{WIDTHBYTES(kW * 24)} * (kH - 1 - y), &raw[size_t{3} * kW * y], 3 * kW);
    // RGBQUAD starts with blue while the file starts with red, so the three bytes are taken in
    // reverse.
    for (int i = 0; i < 256; ++i) pal.table()[i] = RGBQUAD{colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0};
  } else {
    for (size_t k = 0; k < pic.bits.size(); ++k) pic.bits[k] = static_cast<uint8_t>((k * 7 / 3) ^ (rng() & 15));
    for (int i = 0; i < 256; ++i) pal.table()[i] = RGBQUAD{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
  }

  // 16 -> 24 bits against libswscale.
  Dib in16(16, 0), out24(24, 0);
  // The destination comes first in each call, so this fills in16 from the picture.
  convert(in16.header(), in16.bits.data(), pic.header(), pic.bits.data());
  const double ours16 = BestMs([&] { convert(out24.header(), out24.bits.data(), in16.header(), in16.bits.data()); });
  SwsContext* sws =
      sws_getContext(kW, kH, AV_PIX_FMT_RGB555LE, kW, kH, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
  if (!sws) {
    std::fprintf(stderr, "no libswscale context\n");
    return 1;
  }
  Bytes swsOut(out24.bits.size());
  const uint8_t* srcPlanes[4] = {in16.bits.data(), nullptr, nullptr, nullptr};
  // Both sides keep the rows in memory order, so positive strides serve for bottom-up data too.
  const int srcStrides[4] = {WIDTHBYTES(kW * 16), 0, 0, 0};
  uint8_t* dstPlanes[4] = {swsOut.data(), nullptr, nullptr, nullptr};
  const int dstStrides[4] = {WIDTHBYTES(kW * 24), 0, 0, 0};
  const double sws16 = BestMs([&] { sws_scale(sws, srcPlanes, srcStrides, 0, kH, dstPlanes, dstStrides); });
  sws_freeContext(sws);
  std::printf("CONVERTDIB 16->24  %dx%d: FRAMEPEN %.3f ms, libswscale %.3f ms, ratio %.2f (target >= 1)\n", kW, kH,
              ours16, sws16, sws16 / ours16);

  // 24 -> 8 bits against the plain search.
  Bytes reference(pal.bits.size());
  const double plain = BestMs([&] { PlainSearch(pic, pal.table(), 256, reference); });
  const double ours8 = BestMs([&] { convert(pal.header(), pal.bits.data(), pic.header(), pic.bits.data()); });
  // Compares whole buffers, which is exact because 640-byte rows leave no padding bytes to differ.
  const bool same = pal.bits == reference;
  std::printf("CONVERTDIB 24->8   %dx%d: FRAMEPEN %.3f ms, plain search %.3f ms, ratio %.2f (target >= 5), %s\n", kW,
              kH, ours8, plain, plain / ours8, same ? "identical results" : "RESULTS DIFFER");
  // Unloaded last, since convert points into the module.
  FreeLibrary(module);
  return same ? 0 : 1;
}
