// RLE4 and RLE8 streams built by hand: escapes, clipping at the frame's edges, delta frames.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codec/codec.h"
#include "tests/platform/codec/peer.h"

namespace kv::codec::test {
namespace {

// A packed RLE format: header and a 16-entry palette.
Bytes RleFormat(int bits, int width, int height) {
  // The buffer is zeroed, so header fields not set below, biSizeImage among them, stay 0.
  Bytes f(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD), 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(f.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bits);
  h->biCompression = bits == 8 ? BI_RLE8 : BI_RLE4;
  // Given for 8 bits too, where a count of 0 would mean a full 256-entry palette, more than the
  // buffer holds.
  h->biClrUsed = 16;
  // Each channel follows its own formula, so swapped channels would show up in the 24-bit check.
  for (int i = 0; i < 16; ++i) {
    auto* q = reinterpret_cast<RGBQUAD*>(f.data() + sizeof(BITMAPINFOHEADER)) + i;
    q->rgbBlue = static_cast<BYTE>(i * 16);
    q->rgbGreen = static_cast<BYTE>(255 - i);
    q->rgbRed = static_cast<BYTE>(i);
  }
  return f;
}

// The colour indices of a frame, bottom row first, one string per row ('0'..'f').
std::vector<std::string> Indices(const Bytes& bits, int bitCount, int width, int height) {
  // Rows are rounded up to 32 bits: 5 pixels of 4 bits are 20 bits, stored in 4 bytes.
  const size_t stride = ((size_t(width) * bitCount + 31) / 32) * 4;
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string r;
    for (int x = 0; x < width; ++x) {
      const uint8_t* row = &bits[y * stride];
      // At 4 bits the left pixel of a pair is the high half of the byte: 0x12 reads as '1', then
      // '2'.
      const int v = bitCount == 8 ? row[x] : (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
      r += "0123456789abcdef"[v & 15];
    }
    rows.push_back(r);
  }
  return rows;
}

// The rows are compared even when ok is false, which pins down what a failed decode leaves in the
// frame.
struct RleCase {
  const char* name;
  int bits, width, height;
  Bytes stream;
  bool ok;                        // what Decode answers
  std::vector<std::string> rows;  // bottom row first
};

// A nonzero count starts a run; 0 introduces end of row (0), end of bitmap (1), a move (2) or that
// many literal pixels, padded to an even byte count. In rle8_delta, one pixel of 1 leaves the
// position at (1, 0), the move by (2, 1) leads to (3, 1), and the 2 lands there: "0002". Runs are
// clipped, not wrapped: 9 pixels in a row of 3 draw "444". A missing end of bitmap is accepted,
// but a code cut short fails, keeping pixels drawn before it, as in "3000".
const RleCase kRleCases[] = {
    {"rle8_runs", 8, 5, 2, {3, 1, 2, 2, 0, 0, 5, 3, 0, 1}, true, {"11122", "33333"}},
    {"rle8_absolute_odd", 8, 5, 1, {0, 3, 4, 5, 6, 0 /*pad*/, 2, 7, 0, 1}, true, {"45677"}},
    {"rle8_delta", 8, 4, 3, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, true, {"1000", "0002", "0000"}},
    {"rle8_run_past_row", 8, 3, 2, {9, 4, 0, 0, 1, 5, 0, 1}, true, {"444", "500"}},
    {"rle8_rows_past_top", 8, 2, 1, {2, 1, 0, 0, 2, 2, 0, 0, 0, 3, 9, 9, 9, 0}, true, {"11"}},
    {"rle8_delta_past_frame", 8, 3, 2, {0, 2, 200, 200, 3, 7, 0, 1}, true, {"000", "000"}},
    {"rle8_absolute_past_row", 8, 2, 2, {0, 4, 1, 2, 3, 4, 0, 1}, true, {"12", "00"}},
    {"rle8_no_end_of_bitmap", 8, 3, 1, {3, 6}, true, {"666"}},
    {"rle8_truncated_absolute", 8, 4, 1, {0, 4, 1, 2}, false, {"0000"}},
    {"rle8_truncated_delta", 8, 4, 1, {1, 3, 0, 2, 1}, false, {"3000"}},
    {"rle4_runs", 4, 5, 1, {5, 0x12, 0, 1}, true, {"12121"}},
    {"rle4_absolute_odd", 4, 6, 1, {0, 3, 0x45, 0x60, 3, 0xab, 0, 1}, true, {"456aba"}},
    {"rle4_absolute_pad", 4, 5, 2, {0, 5, 0x12, 0x34, 0x50, 0 /*pad*/, 0, 0, 2, 0xcd, 0, 1}, true, {"12345", "cd000"}},
    {"rle4_delta_and_clip", 4, 4, 2, {0, 2, 3, 1, 7, 0xef, 0, 1}, true, {"0000", "000e"}},
};

class RleDecode : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleDecode, DrawsBoundedFrame) {
  const RleCase& c = GetParam();
  const Bytes format = RleFormat(c.bits, c.width, c.height);
  // Written before anything is asserted, so streams that fail to decode become seeds as well.
  WriteCodecSeed(c.name, format, c.stream, {});
  auto d = FrameDecoder::Open(reinterpret_cast<const BITMAPINFOHEADER*>(format.data()), format.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Output()->biBitCount, c.bits);
  EXPECT_EQ(d->Output()->biCompression, DWORD{BI_RGB});
  EXPECT_EQ(d->Output()->biClrUsed, 16u);
  // The fill covers the frame too: a pixel Decode left unwritten would read as 'e' where the rows
  // expect '0'.
  Bytes out(d->Output()->biSizeImage + 16, 0xEE);  // guard bytes past the frame
  EXPECT_EQ(d->Decode(c.stream.data(), c.stream.size(), true, out.data()), c.ok);
  EXPECT_EQ(Indices(out, c.bits, c.width, c.height), c.rows);
  for (size_t i = d->Output()->biSizeImage; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "wrote past the frame";
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, RleDecode, ::testing::ValuesIn(kRleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RleDecode, DeltaFramesDrawOverThePreviousFrame) {
  const Bytes format = RleFormat(8, 4, 2);
  const Bytes key = {4, 1, 0, 0, 4, 2, 0, 1};
  const Bytes delta = {0, 2, 1, 1, 2, 5, 0, 1};  // move to (1, 1), two pixels of 5
  WriteCodecSeed("rle8_key_then_delta", format, key, delta);
  for (bool want24 : {false, true}) {
    auto d = FrameDecoder::Open(reinterpret_cast<const BITMAPINFOHEADER*>(format.data()), format.size(), want24);
    ASSERT_TRUE(d);
    Bytes out(d->Output()->biSizeImage);
    ASSERT_TRUE(d->Decode(key.data(), key.size(), true, out.data()));
    ASSERT_TRUE(d->Decode(delta.data(), delta.size(), false, out.data()));
    if (!want24) {
      // The key frame gives "1111" and "2222"; the delta replaces the two middle pixels of row 1
      // and leaves the rest alone.
      EXPECT_EQ(Indices(out, 8, 4, 2), (std::vector<std::string>{"1111", "2552"}));
      // An empty delta frame repeats the frame; an empty key frame clears it.
      Bytes again(out.size());
      // The new buffer starts zeroed, so it can equal out only if the decoder keeps the previous
      // frame itself instead of relying on the caller's buffer.
      ASSERT_TRUE(d->Decode(nullptr, 0, false, again.data()));
      EXPECT_EQ(again, out);
      ASSERT_TRUE(d->Decode(nullptr, 0, true, again.data()));
      EXPECT_EQ(Indices(again, 8, 4, 2), (std::vector<std::string>{"0000", "0000"}));
    } else {
      // Both are asserted because the byte offsets below hold only for 24-bit pixels.
      ASSERT_EQ(d->Output()->biBitCount, 24);
      ASSERT_EQ(d->Output()->biClrUsed, 0u);
      // Row 1, pixel 1 is index 5 of the palette: blue 80, green 250, red 5.
      const size_t at = 12 + 3;
      // A row is 4 * 3 = 12 bytes and needs no padding, so row 1 starts at 12 and its pixel 1 lies
      // 3 bytes further, stored blue, green, red.
      EXPECT_EQ(out[at], 80);
      EXPECT_EQ(out[at + 1], 250);
      EXPECT_EQ(out[at + 2], 5);
    }
  }
}

}  // namespace
}  // namespace kv::codec::test
