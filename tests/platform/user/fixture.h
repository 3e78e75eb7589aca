// The fixture of the window manager's tests: a clean window manager, a virtual clock and a
// message log that recorder windows write into.
#pragma once

#include <gtest/gtest.h>

#include "platform/testsupport/clock_seam.h"
#include "platform/testsupport/input_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/user.h"

namespace kv::test {

class UserTest : public ::testing::Test {
 protected:
  UserTest() { RegisterRecorderClass(); }

  // A top-level overlapped window (hidden unless `style` says otherwise).
  HWND TopLevel(const std::string& name, DWORD style = WS_OVERLAPPEDWINDOW, int x = 10, int y = 10, int cx = 300,
                int cy = 200) {
    return CreateRecorder(&log, name, style, x, y, cx, cy);
  }
  HWND Child(const std::string& name, HWND parent, int id, int x, int y, int cx, int cy,
             DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateRecorder(&log, name, style, x, y, cx, cy, parent, id);
  }
  // Compares the log with a table and clears it.
  void Expect(const std::vector<ExpectedMessage>& expected) {
    std::string diff = log.Compare(expected);
    EXPECT_TRUE(diff.empty()) << diff;
    log.Clear();
  }

  // Declared first, destroyed last: the windows that log into it go before it.
  MessageLog log;
  VirtualClock clock{100000};
  ScopedWindowManager wm;
};

}  // namespace kv::test
