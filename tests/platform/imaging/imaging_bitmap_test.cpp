#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "tests/platform/imaging/image_fixture.h"

namespace {

TEST(ImagingBitmap, Placeholder) {}

}  // namespace
