/*
 * Assembles the fade-in effect's module record from the shared fade template, giving it this
 * effect's settings, direction and dialog texts.
 */
#include "effects/dawnrise/dawnrise.h"

namespace kv::effects::dawnrise {

FadeParams params;

namespace {

constexpr FadeTexts kTexts{"Fade In", "Initial Gain Factor"};
using Parts = FadeModule<params, FadeDirection::kIn, kTexts>;

}  // namespace

constinit const EffectModule kModule =
    DescribeFade<Parts>("Fade In...", "Increase the gain of the signal over a period of time.", "Fading in...");

}  // namespace kv::effects::dawnrise
