// Every ternary raster operation against an evaluator written from the definition of the code:
// result bit = bit (P << 2 | S << 1 | D) of the operation's index.
#include <gtest/gtest.h>

#include <random>

#include "tests/platform/gdi/canvas.h"

namespace kv::test {
namespace {

// Recomputes raster operations bit by bit and compares them with what the GDI calls leave on a
// bitmap. RopTest fills destination, source and pattern with random values for each depth, and its
// tests run the blits over them with Expected giving the wanted pixel. The destination is reloaded
// before each operation because the previous blit overwrote it. The operation's index travels in
// bits 16 to 23 of the blit code, hence the shift by 16. Pen modes are checked the same way with a
// two-input table.
uint32_t Expected(unsigned rop, uint32_t p, uint32_t s, uint32_t d, int bits) {
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) {
    // For example P = 1, S = 0, D = 1 gives index 5; bit 5 of 0x5A is 0, which agrees with P xor
    // D.
    unsigned idx = (((p >> b) & 1u) << 2) | (((s >> b) & 1u) << 1) | ((d >> b) & 1u);
    r |= ((rop >> idx) & 1u) << b;
  }
  return r;
}

// The two numbers differ at 32 bits, where only the low 24 bits of a pixel carry colour and are
// compared.
struct Fixture {
  int bits;       // bitmap depth
  int valueBits;  // bits a device value holds
};

class RopTest : public ::testing::TestWithParam<Fixture> {
 protected:
  static constexpr int W = 16, H = 8;

  void SetUp() override {
    const Fixture f = GetParam();
    // A fixed seed per depth makes a failure repeatable.
    std::mt19937 rng(1234 + f.bits);
    // Shifting a 32-bit value by 32 is undefined, so that width gets its mask directly; 24 gives
    // 0xFFFFFF and 1 gives 1.
    const uint32_t mask = f.valueBits == 32 ? 0xFFFFFFFFu : (1u << f.valueBits) - 1;
    auto random = [&] { return static_cast<uint32_t>(rng()) & mask; };
    for (int i = 0; i < W * H; ++i) {
      dst.push_back(random());
      src.push_back(random());
    }
    for (int i = 0; i < 64; ++i) pat.push_back(random());
    // This canvas ends with SetUp while the brush is used afterwards, so the brush must hold the
    // pattern on its own.
    Canvas p(8, 8, f.bits);
    p.SetPixels(pat);
    brush = CreatePatternBrush(p.bitmap());
  }
  void TearDown() override { DeleteObject(brush); }

  // The 8x8 pattern repeats from the bitmap's origin: pixel (9, 3) takes pat[3 * 8 + 1], which is
  // pat[25].
  uint32_t P(int x, int y) const { return pat[(y & 7) * 8 + (x & 7)]; }

  std::vector<uint32_t> dst, src, pat;
  HBRUSH brush = nullptr;
};

TEST_P(RopTest, BitBltComputesEveryRop3) {
  const Fixture f = GetParam();
  Canvas d(W, H, f.bits), s(W, H, f.bits);
  s.SetPixels(src);
  SelectObject(d.dc(), brush);
  for (unsigned rop = 0; rop < 256; ++rop) {
    d.SetPixels(dst);
    ASSERT_TRUE(BitBlt(d.dc(), 0, 0, W, H, s.dc(), 0, 0, rop << 16));
    auto got = d.Pixels();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        size_t i = static_cast<size_t>(y) * W + x;
        ASSERT_EQ(got[i], Expected(rop, P(x, y), src[i], dst[i], f.valueBits))
            << "rop " << std::hex << rop << " at " << std::dec << x << "," << y;
      }
  }
  SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
}

TEST_P(RopTest, PatBltTakesOnlyRopsWithoutSource) {
  const Fixture f = GetParam();
  Canvas d(W, H, f.bits);
  SelectObject(d.dc(), brush);
  for (unsigned rop = 0; rop < 256; ++rop) {
    d.SetPixels(dst);
    // S is bit 1 of the index, so table bits 2, 3, 6, 7 are the S = 1 results and 0, 1, 4, 5 the S
    // = 0 ones. The source matters when the halves differ: 0xF0 gives 0x30 on both sides, while
    // 0xCC gives 0x33 against 0.
    bool usesSource = ((rop >> 2) & 0x33) != (rop & 0x33);
    ASSERT_EQ(PatBlt(d.dc(), 0, 0, W, H, rop << 16), usesSource ? FALSE : TRUE) << std::hex << rop;
    auto got = d.Pixels();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        size_t i = static_cast<size_t>(y) * W + x;
        // A refused operation must leave the destination as it was. For the others any source
        // value gives the same result, so 0 will do.
        uint32_t want = usesSource ? dst[i] : Expected(rop, P(x, y), 0, dst[i], f.valueBits);
        ASSERT_EQ(got[i], want) << "rop " << std::hex << rop << " at " << std::dec << x << "," << y;
      }
  }
  SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
}

TEST_P(RopTest, StretchBltAppliesRopToStretchedSource) {
  const Fixture f = GetParam();
  Canvas d(W, H, f.bits), s(W / 2, H, f.bits);
  std::vector<uint32_t> half;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W / 2; ++x) half.push_back(src[static_cast<size_t>(y) * W + x]);
  s.SetPixels(half);
  SelectObject(d.dc(), brush);
  for (unsigned rop = 0; rop < 256; rop += 7) {
    d.SetPixels(dst);
    ASSERT_TRUE(StretchBlt(d.dc(), 0, 0, W, H, s.dc(), 0, 0, W / 2, H, rop << 16));
    auto got = d.Pixels();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        size_t i = static_cast<size_t>(y) * W + x;
        // Doubling the width repeats each source column, so destination columns 6 and 7 both read
        // column 3.
        uint32_t sv = half[static_cast<size_t>(y) * (W / 2) + x / 2];
        ASSERT_EQ(got[i], Expected(rop, P(x, y), sv, dst[i], f.valueBits)) << std::hex << rop;
      }
  }
  SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
}

INSTANTIATE_TEST_SUITE_P(Depths, RopTest, ::testing::Values(Fixture{32, 24}, Fixture{8, 8}, Fixture{1, 1}),
                         [](const auto& info) { return "Bits" + std::to_string(info.param.bits); });

TEST(Rop2, EveryPenModeOnALine) {
  // R2 mode m: result bit = bit (P << 1 | D) of m - 1.
  const uint32_t d0 = 0x00A5C30F, pen = 0x00CCF05A;  // RGB(0xCC, 0xF0, 0x5A) as 0x00RRGGBB
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    Canvas c(8, 1);
    c.Fill(d0);
    HPEN p = CreatePen(PS_SOLID, 1, RGB(0xCC, 0xF0, 0x5A));
    HGDIOBJ old = SelectObject(c.dc(), p);
    EXPECT_EQ(SetROP2(c.dc(), mode), R2_COPYPEN);
    MoveTo(c.dc(), 0, 0);
    // LineTo leaves out its end point, so ending at x = 8 covers pixels 0 to 7, the whole canvas.
    LineTo(c.dc(), 8, 0);
    uint32_t want = 0;
    for (int b = 0; b < 24; ++b) {
      // R2_XORPEN is 7, so its table is 6, binary 0110: set only where exactly one of pen and
      // destination is set.
      unsigned idx = (((pen >> b) & 1u) << 1) | ((d0 >> b) & 1u);
      want |= ((static_cast<unsigned>(mode - 1) >> idx) & 1u) << b;
    }
    for (uint32_t v : c.Pixels()) EXPECT_EQ(v, want) << "mode " << mode;
    SelectObject(c.dc(), old);
    DeleteObject(p);
  }
}

}  // namespace
}  // namespace kv::test
