// AVIFile for the whole test program; the clipboard is cleared before it stops.
#include <gtest/gtest.h>

#include "platform/avifile/avifile.h"

namespace {

class AVIFileEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { AVIFileInit(); }
  void TearDown() override {
    AVIClearClipboard();
    AVIFileExit();
  }
};

[[maybe_unused]] ::testing::Environment* const gAVIFile = ::testing::AddGlobalTestEnvironment(new AVIFileEnvironment);

}  // namespace
