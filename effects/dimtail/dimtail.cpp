/*
 * Assembles the fade-out effect's module record from the shared fade template, giving it this
 * effect's settings, direction and dialog texts.
 */
#include "effects/dimtail/dimtail.h"

namespace kv::effects::dimtail {

FadeParams params;

namespace {

constexpr FadeTexts kTexts{"Fade Out", "Final Gain Factor"};
using Parts = FadeModule<params, FadeDirection::kOut, kTexts>;

}  // namespace

constinit const EffectModule kModule =
    DescribeFade<Parts>("Fade Out...", "Decrease the gain of the signal over a period of time.", "Fading out...");

}  // namespace kv::effects::dimtail
