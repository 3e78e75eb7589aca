/*
 * Converts rasters between colour depths and builds the palettes that indexed results need. Most
 * conversions go through a 24-bit copy in blue, green, red order, which is then packed into 16, 24
 * or 32 bits or matched against a palette. That palette is either a fixed one or one cut from the
 * image's own colours. Equal depths and indexed images gaining index bits skip the 24-bit step and
 * keep their palette. No state outlives a call.
 */
#include "platform/imaging/color_res.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace kv::imaging {
namespace {

// Red sits highest, so sorting packed values orders by red, then green, then blue.
uint32_t Pack(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }
uint8_t Red(uint32_t c) { return static_cast<uint8_t>(c >> 16); }
uint8_t Green(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
uint8_t Blue(uint32_t c) { return static_cast<uint8_t>(c); }

// 5-bit channels widen by repeating their top bits, so 31 becomes 255.
uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

// Smallest squared distance in RGB wins. On a tie the lower index stays, because only a strictly
// smaller distance replaces it; an empty palette yields 0.
int Nearest(const std::vector<IMGPALENTRY>& palette, uint32_t c) {
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    long dr = long{palette[i].red} - Red(c), dg = long{palette[i].green} - Green(c),
         db = long{palette[i].blue} - Blue(c);
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
      if (d == 0) break;
    }
  }
  return best;
}

// One distinct packed colour and the number of pixels that have it.
struct Colour {
  uint32_t rgb;
  uint64_t count;
};

int Channel(uint32_t c, int channel) { return channel == 0 ? Red(c) : channel == 1 ? Green(c) : Blue(c); }

}  // namespace

// Writes three bytes per pixel, so out needs room for 3 * width.
void RowToBGR(const Raster& r, const uint8_t* row, uint8_t* out) {
  for (int x = 0; x < r.width; ++x, out += 3) {
    switch (r.bpp) {
      case 16: {
        // Five bits per channel with blue lowest; the top bit is ignored. The word 0x7C00 comes
        // out as blue 0, green 0, red 255.
        unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
        out[0] = Widen5(w & 31);
        out[1] = Widen5((w >> 5) & 31);
        out[2] = Widen5((w >> 10) & 31);
        break;
      }
      case 24:
      case 32: {
        const uint8_t* p = row + x * (r.bpp / 8);
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        break;
      }
      default: {
        size_t i = static_cast<size_t>(r.Index(row, x));
        // An index beyond a short palette becomes black instead of reading past its end.
        IMGPALENTRY e = i < r.palette.size() ? r.palette[i] : IMGPALENTRY{0, 0, 0, 0};
        out[0] = e.blue;
        out[1] = e.green;
        out[2] = e.red;
      }
    }
  }
}

Raster ToTrueColor(const Raster& src) {
  if (src.bpp == 24) return src;
  Raster out = MakeRaster(src.width, src.height, 24);
  for (int y = 0; y < src.height; ++y) RowToBGR(src, src.Top(y), out.Top(y));
  return out;
}

// Gives 2 entries for 1 bit, 16 for 4 bits, and otherwise 216 cube colours plus 40 greys, which
// makes 256.
std::vector<IMGPALENTRY> FixedPalette(int bpp) {
  std::vector<IMGPALENTRY> p;
  if (bpp == 1) {
    p = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else if (bpp == 4) {
    p = {{0, 0, 0, 0},     {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},  {0, 0, 128, 0}, {128, 0, 128, 0},
         {0, 128, 128, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},    {0, 255, 0, 0}, {255, 255, 0, 0},
         {0, 0, 255, 0},   {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
  } else {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          p.push_back({static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
    for (int i = 0; i < 40; ++i) {
      // Rounded steps strictly between black and white, which the cube already holds: the first
      // grey is 6 and the last 249.
      BYTE v = static_cast<BYTE>((255 * (i + 1) + 20) / 41);
      p.push_back({v, v, v, 0});
    }
  }
  return p;
}

// The input must be 24-bit, since pixels are read three bytes at a time. The result has at most
// `colors` entries.
std::vector<IMGPALENTRY> OptimizedPalette(const Raster& trueColor, int colors) {
  std::unordered_map<uint32_t, uint64_t> histogram;
  for (int y = 0; y < trueColor.height; ++y) {
    const uint8_t* p = trueColor.Top(y);
    for (int x = 0; x < trueColor.width; ++x, p += 3) ++histogram[Pack(p[2], p[1], p[0])];
  }
  std::vector<Colour> all;
  all.reserve(histogram.size());
  for (auto [rgb, count] : histogram) all.push_back({rgb, count});
  // The hash map's order is unspecified; sorting makes the palette the same for the same image.
  std::sort(all.begin(), all.end(), [](const Colour& a, const Colour& b) { return a.rgb < b.rgb; });

  std::vector<IMGPALENTRY> palette;
  // Few enough colours are kept exactly, so the palette may be shorter than asked for.
  if (all.size() <= static_cast<size_t>(colors)) {
    for (const Colour& c : all) palette.push_back({Red(c.rgb), Green(c.rgb), Blue(c.rgb), 0});
    return palette;
  }
  // Median cut: split the box with the widest channel range at its pixel-weighted median.
  struct Box {
    // A half-open range of `all`; the boxes together cover it without overlap.
    size_t begin, end;
  };
  std::vector<Box> boxes{{0, all.size()}};
  auto widest = [&](const Box& b, int* channel) {
    // Starting at -1 lets even a range of 0 set the channel. On equal ranges the earlier channel
    // stays.
    int best = -1;
    for (int ch = 0; ch < 3; ++ch) {
      int lo = 255, hi = 0;
      for (size_t i = b.begin; i < b.end; ++i) {
        int v = Channel(all[i].rgb, ch);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      if (hi - lo > best) {
        best = hi - lo;
        *channel = ch;
      }
    }
    return best;
  };
  while (boxes.size() < static_cast<size_t>(colors)) {
    int pick = -1, pickChannel = 0, pickRange = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int channel = 0;
      int range = widest(boxes[i], &channel);
      if (range > pickRange) {
        pick = static_cast<int>(i);
        pickChannel = channel;
        pickRange = range;
      }
    }
    if (pick < 0) break;
    Box box = boxes[pick];
    // Only this box's slice is reordered, so the ranges of the other boxes stay valid.
    std::sort(all.begin() + box.begin, all.begin() + box.end, [&](const Colour& a, const Colour& b) {
      int va = Channel(a.rgb, pickChannel), vb = Channel(b.rgb, pickChannel);
      return va != vb ? va < vb : a.rgb < b.rgb;
    });
    uint64_t total = 0, run = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += all[i].count;
    size_t split = box.begin + 1;
    // Stops where the running count reaches half the pixels. Counts 5, 1, 1, 1 total 8, and 2 * 5
    // >= 8 splits after the first colour. Leaving out the last element keeps the right half from
    // being empty.
    for (size_t i = box.begin; i < box.end - 1; ++i) {
      run += all[i].count;
      split = i + 1;
      if (2 * run >= total) break;
    }
    boxes[pick] = {box.begin, split};
    boxes.push_back({split, box.end});
  }
  // Each entry is the pixel-weighted mean, with n / 2 added to round. Three pixels of 10 and one
  // of 20 give (50 + 2) / 4 = 13. No box is empty, so n is never 0.
  for (const Box& b : boxes) {
    uint64_t n = 0, r = 0, g = 0, bl = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      n += all[i].count;
      r += all[i].count * Red(all[i].rgb);
      g += all[i].count * Green(all[i].rgb);
      bl += all[i].count * Blue(all[i].rgb);
    }
    palette.push_back({static_cast<BYTE>((r + n / 2) / n), static_cast<BYTE>((g + n / 2) / n),
                       static_cast<BYTE>((bl + n / 2) / n), 0});
  }
  return palette;
}

// Reducing an indexed image, say from 8 to 4 bits, also takes the 24-bit route, because its old
// palette may not fit.
Raster ConvertDepth(const Raster& src, int bpp, unsigned flags) {
  if (bpp == src.bpp) return src;
  if (src.bpp <= 8 && bpp <= 8 && bpp > src.bpp) {  // more index bits: the palette stays
    Raster out = MakeRaster(src.width, src.height, bpp);
    out.palette = src.palette;
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x) out.SetIndex(out.Top(y), x, src.Index(src.Top(y), x));
    return out;
  }
  Raster tc = ToTrueColor(src);
  Raster out = MakeRaster(src.width, src.height, bpp);
  if (bpp <= 8) {
    out.palette = (flags & IMG_CRF_OPTIMIZEDPALETTE) ? OptimizedPalette(tc, 1 << bpp) : FixedPalette(bpp);
    // Remembers the match for each colour, so the palette search runs once per distinct colour and
    // not per pixel.
    std::unordered_map<uint32_t, int> cache;
    for (int y = 0; y < tc.height; ++y) {
      const uint8_t* p = tc.Top(y);
      uint8_t* q = out.Top(y);
      for (int x = 0; x < tc.width; ++x, p += 3) {
        uint32_t c = Pack(p[2], p[1], p[0]);
        auto it = cache.find(c);
        if (it == cache.end()) it = cache.emplace(c, Nearest(out.palette, c)).first;
        out.SetIndex(q, x, it->second);
      }
    }
    return out;
  }
  for (int y = 0; y < tc.height; ++y) {
    const uint8_t* p = tc.Top(y);
    uint8_t* q = out.Top(y);
    for (int x = 0; x < tc.width; ++x, p += 3) {
      if (bpp == 16) {
        // Drops the low three bits of each channel, the reverse of RowToBGR: white packs to 0x7FFF
        // and widens back to 255.
        unsigned w = ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3);
        q[2 * x] = static_cast<uint8_t>(w);
        q[2 * x + 1] = static_cast<uint8_t>(w >> 8);
      } else {
        uint8_t* d = q + x * (bpp / 8);
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
        if (bpp == 32) d[3] = 0;
      }
    }
  }
  return out;
}

}  // namespace kv::imaging
