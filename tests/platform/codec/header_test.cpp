// Format validation: every malformed or oversized header is refused before any decoder opens.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "platform/codec/codec.h"
#include "tests/platform/codec/peer.h"

namespace kv::codec::test {
namespace {

// An 8-bit BI_RGB format of 4x2 with a full colour table.
Bytes Valid8() {
  // The zero fill also sets biCompression to BI_RGB and biClrUsed to 0. At 8 bits that means 256
  // colours, so the block must be 40 + 1024 = 1064 bytes.
  Bytes f(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(f.data());
  h->biSize = 40;
  h->biWidth = 4;
  h->biHeight = 2;
  h->biPlanes = 1;
  h->biBitCount = 8;
  return f;
}

// Points into the vector's own storage, so it is fetched anew for each use instead of being kept
// while tests resize the block.
BITMAPINFOHEADER* H(Bytes& f) { return reinterpret_cast<BITMAPINFOHEADER*>(f.data()); }

struct BadCase {
  const char* name;
  // Receives the whole block, not just the header, so that a case can also cut it short or write
  // masks behind the header.
  std::function<void(Bytes&)> spoil;
};

// Several rows sit one step past a limit: 257 colours at 8 bits, 255 table entries where 256 are
// needed, 19 present where 20 are declared. The zero-mask row writes no masks because Valid8
// leaves zeros after the header, and a block cut to 48 bytes has room for two of the three masks.
const BadCase kBadCases[] = {
    {"size_zero", [](Bytes& f) { H(f)->biSize = 0; }},
    {"size_short", [](Bytes& f) { H(f)->biSize = 39; }},
    {"size_past_block", [](Bytes& f) { H(f)->biSize = static_cast<DWORD>(f.size() + 1); }},
    {"block_short", [](Bytes& f) { f.resize(39); }},
    {"width_zero", [](Bytes& f) { H(f)->biWidth = 0; }},
    {"width_negative", [](Bytes& f) { H(f)->biWidth = -4; }},
    {"width_huge", [](Bytes& f) { H(f)->biWidth = kMaxFrameDim + 1; }},
    {"height_zero", [](Bytes& f) { H(f)->biHeight = 0; }},
    {"height_huge", [](Bytes& f) { H(f)->biHeight = kMaxFrameDim + 1; }},
    {"height_huge_top_down", [](Bytes& f) { H(f)->biHeight = -(kMaxFrameDim + 1); }},
    {"height_min", [](Bytes& f) { H(f)->biHeight = INT32_MIN; }},
    {"planes_zero", [](Bytes& f) { H(f)->biPlanes = 0; }},
    {"planes_two", [](Bytes& f) { H(f)->biPlanes = 2; }},
    {"bits_three", [](Bytes& f) { H(f)->biBitCount = 3; }},
    {"bits_zero", [](Bytes& f) { H(f)->biBitCount = 0; }},
    {"bits_twelve_rgb", [](Bytes& f) { H(f)->biBitCount = 12; }},
    {"colors_over_depth", [](Bytes& f) { H(f)->biClrUsed = 257; }},
    {"colors_4bit_over_depth", [](Bytes& f) { H(f)->biBitCount = 4, H(f)->biClrUsed = 17; }},
    {"table_past_block", [](Bytes& f) { f.resize(40 + 255 * 4); }},
    {"table_used_past_block", [](Bytes& f) { H(f)->biClrUsed = 20, f.resize(40 + 19 * 4); }},
    {"size_image_huge", [](Bytes& f) { H(f)->biSizeImage = 0xFFFFFFFF; }},
    {"output_over_cap", [](Bytes& f) { H(f)->biWidth = kMaxFrameDim, H(f)->biHeight = kMaxFrameDim + 1; }},
    {"rle8_at_4_bits", [](Bytes& f) { H(f)->biCompression = BI_RLE8, H(f)->biBitCount = 4; }},
    {"rle4_at_8_bits", [](Bytes& f) { H(f)->biCompression = BI_RLE4; }},
    {"rle_top_down", [](Bytes& f) { H(f)->biCompression = BI_RLE8, H(f)->biHeight = -2; }},
    {"bitfields_24", [](Bytes& f) { H(f)->biCompression = BI_BITFIELDS, H(f)->biBitCount = 24; }},
    {"bitfields_zero_mask", [](Bytes& f) { H(f)->biCompression = BI_BITFIELDS, H(f)->biBitCount = 16; }},
    {"bitfields_split_mask",
     [](Bytes& f) {
       H(f)->biCompression = BI_BITFIELDS, H(f)->biBitCount = 16;
       // The red mask has bits 11 to 15 and also bit 0, so it is not one run of bits, and bit 0
       // belongs to the blue mask too.
       const DWORD masks[3] = {0xF801, 0x07E0, 0x001F};
       std::memcpy(&f[40], masks, sizeof masks);
     }},
    {"bitfields_mask_over_16_bits",
     [](Bytes& f) {
       H(f)->biCompression = BI_BITFIELDS, H(f)->biBitCount = 16;
       // The red mask starts at bit 16, beyond what a 16-bit pixel can hold.
       const DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
       std::memcpy(&f[40], masks, sizeof masks);
     }},
    {"bitfields_masks_past_block",
     [](Bytes& f) { H(f)->biCompression = BI_BITFIELDS, H(f)->biBitCount = 32, f.resize(48); }},
    {"unknown_fourcc", [](Bytes& f) { H(f)->biCompression = mmioFOURCC('Z', 'Z', 'Z', 'Z'), H(f)->biBitCount = 24; }},
    {"mjpeg_over_cap",
     [](Bytes& f) {
       H(f)->biCompression = mmioFOURCC('M', 'J', 'P', 'G'), H(f)->biBitCount = 24;
       H(f)->biWidth = kMaxFrameDim + 1;
     }},
    {"h264_top_down",
     [](Bytes& f) {
       // For this codec a negative height is refused, unlike raw YUV, where the sign is ignored.
       H(f)->biCompression = mmioFOURCC('H', '2', '6', '4'), H(f)->biBitCount = 24, H(f)->biHeight = -2;
     }},
};

class BadHeader : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadHeader, IsRefused) {
  Bytes f = Valid8();
  // Shows that the untouched format opens, so the refusals below are due to the spoiling alone.
  ASSERT_TRUE(FrameDecoder::Open(H(f), f.size()));
  GetParam().spoil(f);
  // Both output modes are tried, since asking for 24 bits must not let a bad header through.
  EXPECT_FALSE(FrameDecoder::Open(reinterpret_cast<const BITMAPINFOHEADER*>(f.data()), f.size(), false));
  EXPECT_FALSE(FrameDecoder::Open(reinterpret_cast<const BITMAPINFOHEADER*>(f.data()), f.size(), true));
}

INSTANTIATE_TEST_SUITE_P(Formats, BadHeader, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Header, NullFormatIsRefused) { EXPECT_FALSE(FrameDecoder::Open(nullptr, 40)); }

TEST(Header, LargestFrameOpensWithoutAllocating) {
  Bytes f = Valid8();
  H(f)->biBitCount = 24;
  H(f)->biWidth = kMaxFrameDim;
  // Negative, so the limit is checked on the magnitude of a top-down height as well.
  H(f)->biHeight = -kMaxFrameDim;
  // At 24 bits no colour table is needed, so the bare 40-byte header is a complete format.
  auto d = FrameDecoder::Open(H(f), 40);
  ASSERT_TRUE(d);
  // The cast makes the product unsigned. The formula has no padding term, so it counts on a row of
  // kMaxFrameDim * 3 bytes being a multiple of four.
  EXPECT_EQ(d->Output()->biSizeImage, DWORD(kMaxFrameDim) * kMaxFrameDim * 3);
  EXPECT_EQ(d->OutputSize(), 40 + size_t(kMaxFrameDim) * kMaxFrameDim * 3);
}

TEST(Header, FourccsMatchWithoutCase) {
  for (DWORD fcc : {mmioFOURCC('c', 'v', 'i', 'd'), mmioFOURCC('C', 'V', 'I', 'D'), mmioFOURCC('m', 'j', 'p', 'g'),
                    mmioFOURCC('c', 'r', 'a', 'm'), mmioFOURCC('y', 'u', 'y', '2')}) {
    Bytes f = Valid8();
    // Applied to every code in the list, so YUY2 has to open even when the header says 24 bits.
    H(f)->biBitCount = 24;
    H(f)->biCompression = fcc;
    H(f)->biWidth = 16;
    H(f)->biHeight = 16;
    EXPECT_TRUE(FrameDecoder::Open(H(f), 40)) << std::hex << fcc;
  }
}

// Raw YUV rows run top-down whatever the sign of the height.
TEST(Header, YuvHeightSignIgnored) {
  Bytes f = Valid8();
  H(f)->biBitCount = 16;
  H(f)->biCompression = mmioFOURCC('Y', 'U', 'Y', '2');
  H(f)->biWidth = 2;
  // Each four bytes are Y, U, Y, V: two pixels with their own brightness and shared colour. The
  // second row has V at 240, far above the neutral 128, which makes it red.
  const Bytes frame = {16, 128, 235, 128, 81, 90, 145, 240};  // black white / red red
  Bytes outs[2];
  for (int i = 0; i < 2; ++i) {
    H(f)->biHeight = i ? -2 : 2;
    auto d = FrameDecoder::Open(H(f), 40);
    ASSERT_TRUE(d);
    // Two pixels take 6 bytes, padded to 8, so the two rows need 16 bytes.
    outs[i].resize(d->Output()->biSizeImage);
    ASSERT_TRUE(d->Decode(frame.data(), frame.size(), true, outs[i].data()));
  }
  EXPECT_EQ(outs[0], outs[1]);
  // The bottom row of the output is the second row of the frame: reddish.
  EXPECT_GT(outs[0][2], 200);
  // Output pixels are blue, green, red, so byte 0 is the blue of the bottom-left pixel and byte 2
  // its red.
  EXPECT_LT(outs[0][0], 60);
}

// BI_RGB depths kept or widened, rows flipped to bottom-up, short frames refused.
TEST(RgbDecode, DepthsAndOrientation) {
  struct Case {
    int bits;
    LONG width, height;
    // Indices are packed from the high end: at 4 bits 0x21 gives 2 then 1, and at 1 bit 0x60 gives
    // 0, 1, 1, 0. 16-bit pixels are little-endian 5-5-5, so 00 7C is 0x7C00, pure red.
    Bytes frame;  // stored rows
    bool want24;
    int outBits;
    // Includes row padding, which is compared too: three pixels widened to 24 bits are 9 bytes
    // followed by 3 zeros.
    Bytes want;  // bottom-up output rows
  };
  // A palette (BGR): 0 = 10 20 30, 1 = 40 50 60, 2 = 70 80 90 (two entries at 1 bit).
  const Case cases[] = {
      {8, 3, 2, {0, 1, 2, 0, 2, 1, 0, 0}, false, 8, {0, 1, 2, 0, 2, 1, 0, 0}},
      {8, 3, -2, {0, 1, 2, 0, 2, 1, 0, 0}, false, 8, {2, 1, 0, 0, 0, 1, 2, 0}},
      {8, 3, 1, {2, 1, 0, 0}, true, 24, {70, 80, 90, 40, 50, 60, 10, 20, 30, 0, 0, 0}},
      {4, 4, 1, {0x21, 0x00, 0, 0}, true, 24, {70, 80, 90, 40, 50, 60, 10, 20, 30, 10, 20, 30}},
      {1, 4, 1, {0x60, 0, 0, 0}, true, 24, {10, 20, 30, 40, 50, 60, 40, 50, 60, 10, 20, 30}},
      {16, 3, 1, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}, true, 24, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}},
      {16,
       4,
       -2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       false,
       16,
       {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
      {32, 2, 1, {1, 2, 3, 99, 4, 5, 6, 99}, true, 24, {1, 2, 3, 4, 5, 6, 0, 0}},
      {24, 1, -2, {1, 2, 3, 0, 4, 5, 6, 0}, false, 24, {4, 5, 6, 0, 1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    Bytes f = Valid8();
    // Three entries even at 8 bits, which checks that a table shorter than the depth allows is
    // accepted when biClrUsed declares it.
    const DWORD colors = c.bits == 1 ? 2 : c.bits <= 8 ? 3 : 0;
    H(f)->biBitCount = static_cast<WORD>(c.bits);
    H(f)->biWidth = c.width;
    H(f)->biHeight = c.height;
    H(f)->biClrUsed = colors;
    for (DWORD i = 0; i < colors; ++i) {
      auto* q = reinterpret_cast<RGBQUAD*>(&f[40]) + i;
      q->rgbBlue = BYTE(10 + 30 * i), q->rgbGreen = BYTE(20 + 30 * i), q->rgbRed = BYTE(30 + 30 * i);
    }
    // Done after the entries are written, and cut to the exact length, 52 bytes for three colours,
    // so nothing spare follows the table.
    f.resize(40 + 4 * colors);
    SCOPED_TRACE(testing::Message() << c.bits << " bits, height " << c.height << ", want24 " << c.want24);
    WriteCodecSeed("rgb" + std::to_string(c.bits) + "_" + std::to_string(c.height), f, c.frame, c.frame);
    auto d = FrameDecoder::Open(H(f), f.size(), c.want24);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Output()->biBitCount, c.outBits);
    EXPECT_GT(d->Output()->biHeight, 0);
    // The colour table is passed on only when the output is still indexed; widened output has
    // none.
    EXPECT_EQ(d->Output()->biClrUsed, c.outBits <= 8 ? colors : 0u);
    ASSERT_EQ(d->Output()->biSizeImage, c.want.size());
    // For the first case that is 40 + 3 * 4 + 8 = 60 bytes.
    EXPECT_EQ(d->OutputSize(), 40 + d->Output()->biClrUsed * 4 + c.want.size());
    Bytes out(c.want.size());
    ASSERT_TRUE(d->Decode(c.frame.data(), c.frame.size(), true, out.data()));
    EXPECT_EQ(out, c.want);
    // One missing byte is enough for a refusal, even where it is only padding: the last row of the
    // first case has its pixels in bytes 4 to 6, yet byte 7 is required.
    EXPECT_FALSE(d->Decode(c.frame.data(), c.frame.size() - 1, true, out.data()));
    EXPECT_FALSE(d->Decode(nullptr, 0, true, out.data()));
  }
}

// 32-bit bit fields with the masks after a plain header.
TEST(RgbDecode, BitFieldsAfterPlainHeader) {
  // 40 bytes of header and 12 of masks. biSize stays 40, so the masks count as data after the
  // header and not as part of it.
  Bytes f(52, 0);
  H(f)->biSize = 40, H(f)->biWidth = 1, H(f)->biHeight = 1, H(f)->biPlanes = 1, H(f)->biBitCount = 32;
  H(f)->biCompression = BI_BITFIELDS;
  const DWORD masks[3] = {0x3FF00000, 0x000FFC00, 0x000003FF};  // 10-bit channels
  std::memcpy(&f[40], masks, sizeof masks);
  // Red is at its maximum, green about half and blue 4, each placed in its own 10-bit field.
  const uint32_t px = (1023u << 20) | (512u << 10) | 4u;
  WriteCodecSeed("bitfields32", f,
                 Bytes(reinterpret_cast<const uint8_t*>(&px), reinterpret_cast<const uint8_t*>(&px) + 4), {});
  auto d = FrameDecoder::Open(H(f), f.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Output()->biBitCount, 24);
  Bytes out(4);
  ASSERT_TRUE(d->Decode(&px, 4, true, out.data()));
  // In blue, green, red order and then a padding byte. Green is 512 * 255 / 1023 = 127.5 to 127.7,
  // giving 128, and blue is 0.997, giving 1; scaling that cut off the fraction would yield 127 and
  // 0.
  EXPECT_EQ(out, (Bytes{1, 128, 255, 0}));
}

}  // namespace
}  // namespace kv::codec::test
