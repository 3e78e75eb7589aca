#include "streamhelp/sndweave.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/module.h"

namespace {

// Linked at build time, the library registered itself with the kernel when the process loaded it
// and ran its start-up, which kept the instance handle its dialogs load their templates from.
TEST(Sndweave, IsARegisteredLinkedModule) {
  HINSTANCE h = GetModuleHandle("SNDWEAVE.DLL");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(kv::sndweave::Instance(), h);
  char path[1024] = {};
  ASSERT_GT(GetModuleFileName(h, path, sizeof path), 0);
  EXPECT_EQ(std::string(path), kv::ProgramDirectory() + "/sndweave.so");
  const kv::ModuleState* state = kv::ModuleStateOf(h);
  ASSERT_NE(state, nullptr);
  EXPECT_NE(state->resources, nullptr);
  // Loading it by name counts one more use of the same module.
  EXPECT_EQ(LoadLibrary("SNDWEAVE.DLL"), h);
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandle("sndweave.so"), h);
}

}  // namespace
