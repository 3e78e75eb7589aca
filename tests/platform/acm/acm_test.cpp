// PCM conversion streams: the conversion rules, lengths, chunk independence, the header protocol,
// and SoX as a peer for the exact cases.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/acm/msacm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Derives the dependent fields so that they agree: two channels of 16 bits at 44100 give a frame
// of 4 bytes and 176400 bytes per second. A test that needs a contradictory format changes the
// fields afterwards.
WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.wBitsPerSample = bits;
  f.nSamplesPerSec = rate;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Lays samples out as 16-bit little-endian bytes, low byte first: -3000 is 0xF448 and becomes
// 0x48, 0xF4. Tables can then be written as sample values.
Bytes S16(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) {
    b.push_back(static_cast<uint8_t>(x & 0xFF));
    b.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
  }
  return b;
}

// Owns one conversion handle for the length of a test. It must not be copied, because both copies
// would close the same handle.
class Stream {
 public:
  // A failed open is only remembered, not reported; tests that may meet one check ok() before they
  // convert.
  Stream(WAVEFORMATEX src, WAVEFORMATEX dst) : src_(src), dst_(dst) {
    ok_ = acmStreamOpen(&has_, nullptr, &src_, &dst_, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) == MMSYSERR_NOERROR;
  }
  ~Stream() {
    if (ok_) {
      EXPECT_EQ(acmStreamClose(has_, 0), MMSYSERR_NOERROR);
    }
  }
  bool ok() const { return ok_; }
  HACMSTREAM get() const { return has_; }

  // Converts in chunks of at most `chunk` source bytes into at most `room` destination bytes
  // per call, feeding back what a call left unconsumed, as a caller does.
  Bytes Convert(const Bytes& in, size_t chunk, size_t room, std::mt19937* rng = nullptr) {
    // The destination must hold at least one whole frame, or no call could deliver anything and
    // the loop would run in place. With 4-byte frames, a room of 3 is raised to 4.
    room = std::max<size_t>(room, dst_.nBlockAlign);
    // The source buffer is larger than a chunk so that bytes left over from one call still fit in
    // front of the next chunk.
    Bytes src(2 * chunk + 8), dst(room), out;
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = src.data();
    // The header is prepared with the full buffer sizes. The calls below only lower these lengths,
    // since a conversion may not exceed what was prepared.
    h.cbSrcLength = static_cast<DWORD>(src.size());
    h.pbDst = dst.data();
    h.cbDstLength = static_cast<DWORD>(room);
    EXPECT_EQ(acmStreamPrepareHeader(has_, &h, 0), MMSYSERR_NOERROR);
    // pos is how far the input has been copied; carried is the number of unconsumed bytes waiting
    // at the front of src.
    size_t pos = 0, carried = 0;
    DWORD flags = ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_BLOCKALIGN;
    // The bound turns a converter that never finishes into a failed comparison instead of a hang.
    for (int guard = 0; guard < 1000000; ++guard) {
      // With a generator the chunk may be 0 bytes, so calls that bring no new data are exercised
      // too.
      size_t take = rng ? std::uniform_int_distribution<size_t>(0, chunk)(*rng) : chunk;
      // Limited by what is left of the input and by the space behind the carried bytes.
      take = std::min({take, in.size() - pos, src.size() - carried});
      std::memcpy(src.data() + carried, in.data() + pos, take);
      pos += take;
      h.cbSrcLength = static_cast<DWORD>(carried + take);
      h.cbDstLength =
          static_cast<DWORD>(rng ? std::uniform_int_distribution<size_t>(dst_.nBlockAlign, room)(*rng) : room);
      // END is set as soon as the last input byte is in the buffer and stays set on later calls,
      // which drain output that did not fit before.
      const bool last = pos == in.size();
      if (last) flags |= ACM_STREAMCONVERTF_END;
      EXPECT_EQ(acmStreamConvert(has_, &h, flags), MMSYSERR_NOERROR);
      EXPECT_LE(h.cbSrcLengthUsed, h.cbSrcLength);
      EXPECT_LE(h.cbDstLengthUsed, h.cbDstLength);
      // Output comes in whole frames only, even when the room given is not a multiple of one.
      EXPECT_EQ(h.cbDstLengthUsed % dst_.nBlockAlign, 0u);
      out.insert(out.end(), dst.begin(), dst.begin() + h.cbDstLengthUsed);
      // Whatever was not consumed moves to the front for the next call: of 13 bytes with 8 used, 5
      // are carried. Source and target can overlap, hence memmove.
      carried = h.cbSrcLength - h.cbSrcLengthUsed;
      std::memmove(src.data(), src.data() + h.cbSrcLengthUsed, carried);
      flags &= ~DWORD{ACM_STREAMCONVERTF_START};
      // Done when the source is gone and a final call has nothing more to give.
      if (last && carried < src_.nBlockAlign && h.cbDstLengthUsed == 0) break;
    }
    // Unpreparing demands the lengths the header was prepared with, so they are put back after the
    // loop changed them.
    h.cbSrcLength = static_cast<DWORD>(src.size());
    h.cbDstLength = static_cast<DWORD>(room);
    EXPECT_EQ(acmStreamUnprepareHeader(has_, &h, 0), MMSYSERR_NOERROR);
    return out;
  }

  // Converts the input as one chunk, with the room acmStreamSize gives for it. The size asked for
  // is at least one frame, since a smaller one is answered with ACMERR_NOTPOSSIBLE.
  Bytes Whole(const Bytes& in) {
    DWORD room = 0;
    EXPECT_EQ(acmStreamSize(has_, static_cast<DWORD>(std::max<size_t>(in.size(), src_.nBlockAlign)), &room,
                            ACM_STREAMSIZEF_SOURCE),
              MMSYSERR_NOERROR);
    return Convert(in, in.size(), room);
  }

 private:
  WAVEFORMATEX src_, dst_;
  HACMSTREAM has_ = nullptr;
  bool ok_ = false;
};

// One conversion with its exact bytes. Widening maps 8-bit 128 to 0 and 255 to 127 * 256 = 32512.
// Mixing halves the sum and drops the fraction towards zero: -3 and -4 give -3. Narrowing rounds
// down instead: 1000 and -3000 mix to -1000, which is -3.9 steps of 256, so -4 and the byte 124.
struct RuleCase {
  const char* name;
  WAVEFORMATEX src, dst;
  Bytes in, want;
};

// Rate changes interpolate linearly between neighbouring frames. From 48000 to 32000 each output
// frame advances 1.5 source frames, so positions 0, 1.5, 3 and 4.5 of the input give 0, 45, 90 and
// 135. Past the last source frame its value is held: 11025 to 22050 ends in -100, -100. Stereo
// channels are interpolated separately.
const RuleCase kRuleCases[] = {
    {"u8_mono_to_s16_stereo",
     Pcm(1, 8, 8000),
     Pcm(2, 16, 8000),
     {0, 128, 255, 1},
     S16({-32768, -32768, 0, 0, 32512, 32512, -32512, -32512})},
    {"s16_stereo_to_u8_mono",
     Pcm(2, 16, 8000),
     Pcm(1, 8, 8000),
     S16({1000, -3000, 32767, 32767, -32768, -32768, -1, 0, -3, 0}),
     {124, 255, 0, 128, 127}},
    {"s16_stereo_to_s16_mono", Pcm(2, 16, 8000), Pcm(1, 16, 8000), S16({3, 4, -3, -4, 32767, 32767}),
     S16({3, -3, 32767})},
    {"u8_identity", Pcm(1, 8, 8000), Pcm(1, 8, 8000), {0, 1, 127, 128, 255}, {0, 1, 127, 128, 255}},
    {"s16_11025_to_22050", Pcm(1, 16, 11025), Pcm(1, 16, 22050), S16({0, 100, 200, -100}),
     S16({0, 50, 100, 150, 200, 50, -100, -100})},
    {"s16_22050_to_11025", Pcm(1, 16, 22050), Pcm(1, 16, 11025), S16({0, 100, 200, -100, 7}), S16({0, 200})},
    {"s16_48000_to_32000", Pcm(1, 16, 48000), Pcm(1, 16, 32000), S16({0, 30, 60, 90, 120, 150}), S16({0, 45, 90, 135})},
    {"u8_11025_to_22050", Pcm(1, 8, 11025), Pcm(1, 8, 22050), {0x80, 0x90}, {128, 136, 144, 144}},
    {"s16_stereo_11025_to_44100", Pcm(2, 16, 11025), Pcm(2, 16, 44100), S16({0, 400, 400, 0}),
     S16({0, 400, 100, 300, 200, 200, 300, 100, 400, 0, 400, 0, 400, 0, 400, 0})},
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, ConvertAsDocumented) {
  const RuleCase& c = GetParam();
  Stream s(c.src, c.dst);
  ASSERT_TRUE(s.ok());
  // Both conversions use the same open stream; START at the head of Convert makes the second
  // independent of the first.
  EXPECT_EQ(s.Whole(c.in), c.want);
  // One frame at a time gives the same bytes.
  EXPECT_EQ(s.Convert(c.in, c.src.nBlockAlign, 64), c.want);
}

// The row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, Rules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any chunking of source and destination gives the bytes of one whole conversion, and the
// output length is floor(N * dst / src) frames.
TEST(Chunks, OutputIndependentOfChunkSizes) {
  // Each format is paired with each, itself included, which gives 25 conversions with rates going
  // up, down and staying equal.
  const WAVEFORMATEX formats[] = {Pcm(1, 8, 11025), Pcm(2, 16, 22050), Pcm(1, 16, 44100), Pcm(2, 8, 48000),
                                  Pcm(1, 16, 8000)};
  std::mt19937 rng(7);
  for (const auto& src : formats) {
    for (const auto& dst : formats) {
      SCOPED_TRACE(testing::Message() << +src.nSamplesPerSec << "/" << +src.nChannels << "ch/" << +src.wBitsPerSample
                                      << " -> " << +dst.nSamplesPerSec << "/" << +dst.nChannels << "ch/"
                                      << +dst.wBitsPerSample);
      // An uneven count leaves a remainder in many pairs: from 44100 to 11025, 3001 frames make
      // 750.25, and 750 are expected.
      const size_t frames = 3001;
      Bytes in(frames * src.nBlockAlign);
      for (auto& b : in) b = static_cast<uint8_t>(rng());
      Stream s(src, dst);
      ASSERT_TRUE(s.ok());
      const Bytes whole = s.Whole(in);
      EXPECT_EQ(whole.size() / dst.nBlockAlign, frames * dst.nSamplesPerSec / src.nSamplesPerSec);
      // Seven whole frames per call against room for 64, so with a strong rise in rate or none the
      // chunk borders fall at different places than in one pass.
      EXPECT_EQ(s.Convert(in, 7 * src.nBlockAlign, 64 * dst.nBlockAlign), whole);
      // Random sizes up to 333 bytes cut through frames of 2 or 4 bytes, so the converter has to
      // leave the partial frame for the next call.
      EXPECT_EQ(s.Convert(in, 333, 1000, &rng), whole);
      // The tightest case: at most 5 source bytes, and room for a single frame unless a frame is
      // one byte.
      EXPECT_EQ(s.Convert(in, 5, 3, &rng), whole);
      // A second conversion after START starts afresh.
      EXPECT_EQ(s.Whole(in), whole);
    }
  }
}

// The stream-conversion loop: source chunks sized by acmStreamSize(DESTINATION) for half the
// buffer are always consumed whole, and each call's output fits its SOURCE size.
TEST(Size, DestinationSizeIsConservative) {
  // Apart from large steps and an equal rate, the pairs include 8000 to 7999, where the position
  // between frames shifts only slightly per frame.
  const std::pair<WAVEFORMATEX, WAVEFORMATEX> pairs[] = {{Pcm(1, 8, 11025), Pcm(2, 16, 44100)},
                                                         {Pcm(2, 16, 44100), Pcm(1, 8, 11025)},
                                                         {Pcm(1, 16, 44100), Pcm(1, 16, 48000)},
                                                         {Pcm(2, 16, 22050), Pcm(2, 16, 22050)},
                                                         {Pcm(1, 16, 8000), Pcm(1, 8, 7999)}};
  std::mt19937 rng(3);
  for (const auto& [src, dst] : pairs) {
    for (DWORD half : {16384u, 256u, 64u}) {
      SCOPED_TRACE(testing::Message() << +src.nSamplesPerSec << " -> " << +dst.nSamplesPerSec << ", half " << half);
      Stream s(src, dst);
      DWORD srcBytes = 0;
      // Asks how much source can be converted without its output exceeding half bytes.
      ASSERT_EQ(acmStreamSize(s.get(), half, &srcBytes, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
      ASSERT_GT(srcBytes, 0u);
      EXPECT_EQ(srcBytes % src.nBlockAlign, 0u);
      Bytes source(srcBytes), dest(half);
      ACMSTREAMHEADER h{};
      // The size the header has to state; the Header test shows 80 being refused.
      h.cbStruct = 84;
      h.pbSrc = source.data();
      h.cbSrcLength = srcBytes;
      h.pbDst = dest.data();
      h.cbDstLength = half;
      ASSERT_EQ(acmStreamPrepareHeader(s.get(), &h, 0), MMSYSERR_NOERROR);
      DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START;
      // One running conversion over 40 chunks: START on the first, no flags in between, END on the
      // last. Fractions of a frame kept between calls must not push any call over its limit.
      for (int chunk = 0; chunk < 40; ++chunk) {
        for (auto& b : source) b = static_cast<uint8_t>(rng());
        // The last chunk is about half as long, cut to whole frames. It can be empty if srcBytes
        // is a single frame.
        h.cbSrcLength = chunk == 39 ? srcBytes / 2 / src.nBlockAlign * src.nBlockAlign : srcBytes;
        if (chunk == 39) flags = ACM_STREAMCONVERTF_END;
        ASSERT_EQ(acmStreamConvert(s.get(), &h, flags), MMSYSERR_NOERROR);
        // Nothing may be left over, because this loop overwrites the source each time and carries
        // no remainder.
        EXPECT_EQ(h.cbSrcLengthUsed, h.cbSrcLength);
        DWORD bound = 0;
        // An empty chunk is left out, since acmStreamSize does not answer for less than one frame.
        if (h.cbSrcLength) {
          ASSERT_EQ(acmStreamSize(s.get(), h.cbSrcLength, &bound, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
          EXPECT_LE(h.cbDstLengthUsed, bound);
        }
        flags = 0;
      }
      // The shorter last chunk changed the length, and unpreparing needs the prepared one.
      h.cbSrcLength = srcBytes;
      EXPECT_EQ(acmStreamUnprepareHeader(s.get(), &h, 0), MMSYSERR_NOERROR);
    }
  }
}

TEST(Size, Answers) {
  // One 16-bit channel and two 8-bit channels both make 2-byte frames, so at equal rates the sizes
  // match byte for byte.
  Stream same(Pcm(1, 16, 22050), Pcm(2, 8, 22050));
  DWORD n = 0;
  EXPECT_EQ(acmStreamSize(same.get(), 100, &n, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  EXPECT_EQ(n, 100u);
  // 101 bytes hold 50 whole frames, so the answer is rounded down to 100.
  EXPECT_EQ(acmStreamSize(same.get(), 101, &n, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
  EXPECT_EQ(n, 100u);
  // A single byte is less than a frame in this format and cannot be converted.
  EXPECT_EQ(acmStreamSize(same.get(), 1, &n, ACM_STREAMSIZEF_SOURCE), ACMERR_NOTPOSSIBLE);
  EXPECT_EQ(acmStreamSize(same.get(), 0, &n, ACM_STREAMSIZEF_DESTINATION), ACMERR_NOTPOSSIBLE);
  EXPECT_EQ(acmStreamSize(same.get(), 100, nullptr, ACM_STREAMSIZEF_SOURCE), MMSYSERR_INVALPARAM);
  EXPECT_EQ(acmStreamSize(same.get(), 100, &n, 0x10), MMSYSERR_INVALFLAG);
  EXPECT_EQ(acmStreamSize(same.get(), 100, &n, 2), MMSYSERR_INVALFLAG);
  EXPECT_EQ(acmStreamSize(nullptr, 100, &n, 0), MMSYSERR_INVALHANDLE);
  Stream up(Pcm(1, 8, 11025), Pcm(1, 16, 44100));
  EXPECT_EQ(acmStreamSize(up.get(), 1000, &n, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  // 1000 frames become 4000 at four times the rate, 2 bytes each. The answer may not be lower than
  // these 8000 bytes, and may exceed them by up to 64.
  EXPECT_GE(n, 8000u);
  EXPECT_LE(n, 8000u + 64);
  // One source frame yields four output frames, 8 bytes, so a destination of 4 has no room for
  // even one.
  EXPECT_EQ(acmStreamSize(up.get(), 4, &n, ACM_STREAMSIZEF_DESTINATION), ACMERR_NOTPOSSIBLE);
}

TEST(Open, RefusesWhatItCannotConvert) {
  WAVEFORMATEX pcm = Pcm(2, 16, 44100);
  struct Case {
    const char* name;
    // Changes a good format in one respect. Where the channels or bits change, the block size is
    // adjusted too, so that the refusal is not owed to a mismatch between them.
    void (*spoil)(WAVEFORMATEX&);
  };
  const Case cases[] = {
      {"adpcm", [](WAVEFORMATEX& f) { f.wFormatTag = 2; }},
      {"three_channels", [](WAVEFORMATEX& f) { f.nChannels = 3, f.nBlockAlign = 6; }},
      {"no_channels", [](WAVEFORMATEX& f) { f.nChannels = 0, f.nBlockAlign = 0; }},
      {"24_bits", [](WAVEFORMATEX& f) { f.wBitsPerSample = 24, f.nBlockAlign = 6; }},
      {"rate_zero", [](WAVEFORMATEX& f) { f.nSamplesPerSec = 0; }},
      {"block_align", [](WAVEFORMATEX& f) { f.nBlockAlign = 3; }},
  };
  HACMSTREAM has = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new copy, so the changes do not add up.
    WAVEFORMATEX bad = pcm;
    c.spoil(bad);
    // The altered format is tried as source and as destination, because both sides must be
    // checked.
    EXPECT_EQ(acmStreamOpen(&has, nullptr, &bad, &pcm, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(acmStreamOpen(&has, nullptr, &pcm, &bad, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(has, nullptr);
  }
  WAVEFILTER filter{};
  // Filters and asynchronous streams are known requests that cannot be met, unlike the undefined
  // flag below, which has an error of its own.
  EXPECT_EQ(acmStreamOpen(&has, nullptr, &pcm, &pcm, &filter, 0, 0, 0), ACMERR_NOTPOSSIBLE);
  EXPECT_EQ(acmStreamOpen(&has, nullptr, &pcm, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_ASYNC), ACMERR_NOTPOSSIBLE);
  EXPECT_EQ(acmStreamOpen(&has, nullptr, &pcm, &pcm, nullptr, 0, 0, 0x100), MMSYSERR_INVALFLAG);
  EXPECT_EQ(acmStreamOpen(&has, nullptr, nullptr, &pcm, nullptr, 0, 0, 0), MMSYSERR_INVALPARAM);
  // Without the query flag there must be somewhere to store the handle.
  EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &pcm, &pcm, nullptr, 0, 0, 0), MMSYSERR_INVALPARAM);
  // A query checks without opening.
  EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &pcm, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), MMSYSERR_NOERROR);
}

TEST(Header, PrepareConvertUnprepareRules) {
  WAVEFORMATEX a = Pcm(1, 16, 22050), b = Pcm(1, 8, 22050);
  HACMSTREAM has = nullptr, other = nullptr;
  ASSERT_EQ(acmStreamOpen(&has, nullptr, &a, &b, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME), MMSYSERR_NOERROR);
  ASSERT_EQ(acmStreamOpen(&other, nullptr, &a, &b, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_NE(has, other);
  // Four samples: 8 source bytes give 4 destination bytes, the lengths the header is prepared
  // with.
  Bytes src = S16({256, -256, 0, 0}), dst(4);
  ACMSTREAMHEADER h{};
  h.cbStruct = 84;
  h.pbSrc = src.data();
  h.cbSrcLength = 8;
  h.pbDst = dst.data();
  h.cbDstLength = 4;
  EXPECT_EQ(acmStreamConvert(has, &h, 0), ACMERR_UNPREPARED);
  h.cbStruct = 80;
  // Neither refused call may mark the header as prepared, or the proper one after them would not
  // succeed.
  EXPECT_EQ(acmStreamPrepareHeader(has, &h, 0), MMSYSERR_INVALPARAM);
  h.cbStruct = 84;
  EXPECT_EQ(acmStreamPrepareHeader(has, &h, 1), MMSYSERR_INVALFLAG);
  ASSERT_EQ(acmStreamPrepareHeader(has, &h, 0), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED);
  EXPECT_EQ(acmStreamConvert(other, &h, 0), ACMERR_UNPREPARED);  // prepared on another stream
  EXPECT_EQ(acmStreamConvert(has, &h, 0x1000), MMSYSERR_INVALFLAG);
  h.cbSrcLength = 9;
  EXPECT_EQ(acmStreamConvert(has, &h, 0), MMSYSERR_INVALPARAM);  // longer than prepared
  // Shorter than prepared is allowed: 6 bytes are three samples and give 3 bytes.
  h.cbSrcLength = 6;
  ASSERT_EQ(acmStreamConvert(has, &h, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
  EXPECT_EQ(h.cbSrcLengthUsed, 6u);
  EXPECT_EQ(h.cbDstLengthUsed, 3u);
  // 256 is one 8-bit step, so 256, -256 and 0 land at 129, 127 and 128 around the middle value.
  EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 3), (Bytes{129, 127, 128}));
  // Unprepare wants the prepared lengths back.
  EXPECT_EQ(acmStreamUnprepareHeader(has, &h, 0), MMSYSERR_INVALPARAM);
  // The length was still 6 from the conversion, which is why the call before failed.
  h.cbSrcLength = 8;
  EXPECT_EQ(acmStreamUnprepareHeader(has, &h, 0), MMSYSERR_NOERROR);
  EXPECT_FALSE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED);
  EXPECT_EQ(acmStreamUnprepareHeader(has, &h, 0), ACMERR_UNPREPARED);
  EXPECT_EQ(acmStreamClose(has, 1), MMSYSERR_INVALFLAG);
  EXPECT_EQ(acmStreamClose(has, 0), MMSYSERR_NOERROR);
  // A closed handle is recognised and refused, both for closing again and for converting.
  EXPECT_EQ(acmStreamClose(has, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(acmStreamConvert(has, &h, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(acmStreamClose(other, 0), MMSYSERR_NOERROR);
}

// SoX as a peer: widening and channel duplication match it exactly; narrowing and mixing,
// where SoX rounds and these rules truncate, lie within one step of it.
TEST(Sox, AgreesOnBitsAndChannels) {
  struct Case {
    const char* name;
    WAVEFORMATEX src, dst;
    const char *soxIn, *soxOut;
    // The largest difference allowed per sample, in steps of the destination format.
    int tolerance;
  };
  const Case cases[] = {
      {"u8_to_s16", Pcm(1, 8, 8000), Pcm(1, 16, 8000), "-e unsigned -b 8 -c 1", "-e signed -b 16 -c 1", 0},
      {"mono_to_stereo", Pcm(1, 16, 8000), Pcm(2, 16, 8000), "-e signed -b 16 -c 1", "-e signed -b 16 -c 2", 0},
      {"u8_mono_to_s16_stereo", Pcm(1, 8, 8000), Pcm(2, 16, 8000), "-e unsigned -b 8 -c 1", "-e signed -b 16 -c 2", 0},
      {"s16_to_u8", Pcm(1, 16, 8000), Pcm(1, 8, 8000), "-e signed -b 16 -c 1", "-e unsigned -b 8 -c 1", 1},
      {"stereo_to_mono", Pcm(2, 16, 8000), Pcm(1, 16, 8000), "-e signed -b 16 -c 2", "-e signed -b 16 -c 1", 1},
  };
  // The process id keeps test runs at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("kvacm-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes in(4000 * c.src.nBlockAlign);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    {
      // The block closes the file, which flushes it before SoX reads it.
      std::ofstream f(dir / "in.raw", std::ios::binary);
      f.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
    }
    // -D turns off dithering, which would add random noise. Both sides run at 8000, so only bits
    // and channels are compared.
    const std::string cmd = "sox -D -t raw -r 8000 " + std::string(c.soxIn) + " '" + (dir / "in.raw").string() +
                            "' -t raw " + c.soxOut + " '" + (dir / "out.raw").string() + "' 2>/dev/null";
    // A missing or failing SoX fails the test; it is not skipped.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(dir / "out.raw", std::ios::binary);
    const Bytes sox((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Stream s(c.src, c.dst);
    const Bytes ours = s.Whole(in);
    // Equal lengths are required first, because the loop indexes both buffers by the size of ours.
    ASSERT_EQ(ours.size(), sox.size());
    const bool wide = c.dst.wBitsPerSample == 16;
    for (size_t i = 0; i < ours.size(); i += wide ? 2 : 1) {
      // The two bytes are joined into one signed sample before comparing. Byte by byte, neighbours
      // such as 255 and 256 would seem far apart, though they differ by one step.
      const int a = wide ? int16_t(ours[i] | ours[i + 1] << 8) : ours[i];
      const int b = wide ? int16_t(sox[i] | sox[i + 1] << 8) : sox[i];
      ASSERT_LE(std::abs(a - b), c.tolerance) << "at byte " << i;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
