// The sample loops compiled per vector level give the same samples at every level the processor
// has: each module over noise with full-scale peaks, in every layout, with one channel and both.
#include "effects/common/vector_isa.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "effects/biasfix/biasfix.h"
#include "effects/crossfade/crossfade.h"
#include "effects/dawnrise/dawnrise.h"
#include "effects/delay/delay.h"
#include "effects/dimtail/dimtail.h"
#include "effects/reprise/reprise.h"
#include "effects/reverb/reverb.h"
#include "tests/effects/module_support.h"

namespace {

using namespace kv::audiotest;
namespace fx = kv::effects;

// Samples of `bits` bits with a full-scale peak now and then (-32768 among them).
std::vector<int> Noise(int bits, size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> samples(count);
  for (int& s : samples) {
    s = static_cast<int>(random() % 65536) - 32768;
    if (random() % 40 == 0) s = random() % 2 ? 32767 : -32768;
    if (bits == 8) s = (s >> 8) + 128;
  }
  return samples;
}

struct Case {
  const char* what;
  const fx::EffectModule& module;
  std::function<void(int16_t left, int16_t right)> set;  // the parameters, with the channels
  bool clipboard = false;
};

// The module over a clip of an odd number of frames, at the active level.
std::vector<int> Applied(const Case& c, int channels, int bits, int16_t left, int16_t right) {
  constexpr int kRate = 8000;
  c.set(left, right);
  if (&c.module == &fx::reverb::kModule) {
    LONG cb = 262144;
    EXPECT_EQ(fx::reverb::Derive(kRate, static_cast<WORD>(channels * bits / 8), &cb), EFFERR_OK);
  }
  if (&c.module == &fx::delay::kModule) {
    LONG cb = 262144;
    EXPECT_EQ(fx::delay::Derive(kRate, static_cast<WORD>(channels * bits / 8), &cb), EFFERR_OK);
  }
  TestClip clip(kRate, channels, bits, Noise(bits, 2501 * channels, 1));
  Ref<IAVIStream> audio(
      c.clipboard ? FakeStream::Pcm(kRate, channels, bits, PcmBytes(bits, Noise(bits, 777 * channels, 2))) : nullptr);
  ClipboardHolding holding(audio.get());
  EXPECT_EQ(RunModule(c.module, clip.edit, 3, 2400, 32768), EFFERR_OK);
  return clip.Samples();
}

TEST(VectorIsa, EveryLevelGivesTheSameSamples) {
  const Case cases[] = {
      {"reverb", fx::reverb::kModule,
       [](int16_t l, int16_t r) {
         REVERBPARAMS& p = fx::reverb::params;
         p = fx::reverb::Defaults(true);
         p.dTapSecs[0] = 0.0;  // the oldest frame of the line as the newer neighbour
         p.dInGain[1] = 0.9;
         p.dOutGain[2] = 2.5;  // products that clip
         p.fLeft = l;
         p.fRight = r;
       }},
      {"delay", fx::delay::kModule,
       [](int16_t l, int16_t r) {
         fx::delay::params = {0.01, 1.7, l, r};
       }},
      {"fade out, convex", fx::dimtail::kModule,
       [](int16_t l, int16_t r) {
         fx::dimtail::params = {0.3, FADE_CONVEX, l, r};
       }},
      {"fade in, concave", fx::dawnrise::kModule,
       [](int16_t l, int16_t r) {
         fx::dawnrise::params = {0.0, FADE_CONCAVE, l, r};
       }},
      {"DC offset", fx::biasfix::kModule,
       [](int16_t l, int16_t r) {
         fx::biasfix::params = {-0.7, l, r};
       }},
      {"crossfade", fx::crossfade::kModule, [](int16_t, int16_t) { fx::crossfade::params = {FADE_CONVEX}; }, true},
      {"mix loop", fx::reprise::kModule,
       [](int16_t l, int16_t r) {
         fx::reprise::params = {0.9, l, r};
       },
       true},
  };
  const fx::VectorIsa widest = fx::WidestVectorIsa();
  for (const Case& c : cases) {
    for (const auto& [channels, bits] : {std::pair{1, 8}, {1, 16}, {2, 8}, {2, 16}}) {
      for (const auto& [left, right] : {std::pair<int16_t, int16_t>{1, 1}, {0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << channels << " x " << bits << " bits, flags " << left
                                        << right);
        ASSERT_EQ(fx::SetVectorIsa(fx::VectorIsa::kBase), fx::VectorIsa::kBase);
        const std::vector<int> base = Applied(c, channels, bits, left, right);
        for (fx::VectorIsa isa : {fx::VectorIsa::kAvx2, fx::VectorIsa::kAvx512}) {
          if (isa > widest) break;
          ASSERT_EQ(fx::SetVectorIsa(isa), isa);
          EXPECT_EQ(Applied(c, channels, bits, left, right), base) << "level " << static_cast<int>(isa);
        }
      }
    }
  }
  // A level above the processor's is held to it.
  EXPECT_EQ(fx::SetVectorIsa(fx::VectorIsa::kAvx512), widest);
  EXPECT_EQ(fx::ActiveVectorIsa(), widest);
}

}  // namespace
