// Fade out and fade in on tables of samples, with their parameters set directly.
#include <gtest/gtest.h>

#include "effects/dawnrise/dawnrise.h"
#include "effects/dimtail/dimtail.h"
#include "tests/effects/module_support.h"

namespace {

using namespace kv::audiotest;
namespace fx = kv::effects;

struct Fade {
  const fx::EffectModule& module;
  fx::FadeParams& params;
};
const Fade kOut{fx::dimtail::kModule, fx::dimtail::params};
const Fade kIn{fx::dawnrise::kModule, fx::dawnrise::params};

std::vector<int> Faded(const Fade& fade, fx::FadeParams params, int channels, int bits, const std::vector<int>& input,
                       LONG cbBuffer = 32768) {
  fade.params = params;
  TestClip clip(8000, channels, bits, input);
  const LONG frames = static_cast<LONG>(input.size()) / channels;
  EXPECT_EQ(RunModule(fade.module, clip.edit, 0, frames, cbBuffer), EFFERR_OK);
  return clip.Samples();
}

TEST(Fade, RampsOfFourFramesOf1000) {
  struct Case {
    const char* what;
    const Fade& fade;
    int16_t type;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"out, linear", kOut, FADE_LINEAR, {1000, 750, 500, 250}},
      {"out, concave", kOut, FADE_CONCAVE, {1000, 562, 250, 62}},
      {"out, convex", kOut, FADE_CONVEX, {1000, 866, 707, 500}},
      {"in, linear", kIn, FADE_LINEAR, {0, 250, 500, 750}},
      {"in, concave", kIn, FADE_CONCAVE, {0, 62, 250, 562}},
      {"in, convex", kIn, FADE_CONVEX, {0, 500, 707, 866}},
      {"another type leaves the frames", kOut, 3, {1000, 1000, 1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Faded(c.fade, {0.0, c.type, 0, 0}, 1, 16, Repeat(1000, 4)), c.expected);
    // The ramp runs across chunks: one frame a chunk gives the same.
    EXPECT_EQ(Faded(c.fade, {0.0, c.type, 0, 0}, 1, 16, Repeat(1000, 4), 2), c.expected);
    // Negative samples are truncated toward zero the same way.
    std::vector<int> negative;
    for (int v : c.expected) negative.push_back(-v);
    EXPECT_EQ(Faded(c.fade, {0.0, c.type, 0, 0}, 1, 16, Repeat(-1000, 4)), negative);
  }
}

TEST(Fade, GainFactorsAndEdges) {
  for (int16_t type : {FADE_LINEAR, FADE_CONCAVE, FADE_CONVEX}) {
    SCOPED_TRACE(type);
    // G = 1: constant full gain; only -32768 changes (clipping).
    const std::vector<int> loud = {-32768, 32767, -1, 1, 0, -32768};
    const std::vector<int> clipped = {-32767, 32767, -1, 1, 0, -32767};
    EXPECT_EQ(Faded(kOut, {1.0, type, 0, 0}, 1, 16, loud), clipped);
    EXPECT_EQ(Faded(kIn, {1.0, type, 0, 0}, 1, 16, loud), clipped);
    // One frame: a fade out keeps it, a fade in multiplies it by G.
    EXPECT_EQ(Faded(kOut, {0.5, type, 0, 0}, 1, 16, {1000}), (std::vector<int>{1000}));
    EXPECT_EQ(Faded(kIn, {0.5, type, 0, 0}, 1, 16, {1000}), (std::vector<int>{500}));
    // 8-bit silence stays silent under every gain.
    EXPECT_EQ(Faded(kOut, {0.0, type, 0, 0}, 1, 8, Repeat(128, 5)), Repeat(128, 5));
  }
  // G = 0.5, linear: 1, 0.875, 0.75, 0.625 of the level.
  EXPECT_EQ(Faded(kOut, {0.5, FADE_LINEAR, 0, 0}, 1, 16, Repeat(1000, 4)), (std::vector<int>{1000, 875, 750, 625}));
  // 8-bit: widened, scaled, narrowed (floor): 255 is 32512.
  EXPECT_EQ(Faded(kOut, {0.0, FADE_LINEAR, 0, 0}, 1, 8, {255, 255, 0, 0}), (std::vector<int>{255, 223, 64, 96}));
}

TEST(Fade, StereoChannels) {
  const std::vector<int> input = {1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000};
  EXPECT_EQ(Faded(kOut, {0.0, FADE_LINEAR, 1, 1}, 2, 16, input),
            (std::vector<int>{1000, -1000, 750, -750, 500, -500, 250, -250}));
  EXPECT_EQ(Faded(kOut, {0.0, FADE_LINEAR, 1, 0}, 2, 16, input),
            (std::vector<int>{1000, -1000, 750, -1000, 500, -1000, 250, -1000}));
  // Only the right channel: the left samples stay bit for bit, also -32768.
  EXPECT_EQ(Faded(kIn, {0.0, FADE_LINEAR, 0, 1}, 2, 16, {-32768, 1000, -32768, 1000, -32768, 1000, -32768, 1000}),
            (std::vector<int>{-32768, 0, -32768, 250, -32768, 500, -32768, 750}));
  EXPECT_EQ(Faded(kIn, {0.0, FADE_LINEAR, 0, 1}, 2, 8, {0, 255, 0, 255}), (std::vector<int>{0, 128, 0, 191}));
}

TEST(Fade, RangeWithinAClip) {
  fx::dimtail::params = {0.0, FADE_LINEAR, 0, 0};
  TestClip clip(8000, 1, 16, Repeat(400, 10));
  ASSERT_EQ(RunModule(kOut.module, clip.edit, 3, 4, 32768), EFFERR_OK);
  EXPECT_EQ(clip.Samples(), (std::vector<int>{400, 400, 400, 400, 300, 200, 100, 400, 400, 400}));
}

}  // namespace
