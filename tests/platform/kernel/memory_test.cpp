/*
 * Exercises the handle-based global memory calls by taking blocks through allocation, locking,
 * resizing and freeing. A handle is a number below 0x10000 and differs from the address that
 * locking gives, so the tests can see separately whether the handle, the address or the size
 * changed. One test uses the seam to make allocations fail on demand.
 */
#include "platform/kernel/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/testsupport/memory_seam.h"

namespace {

TEST(GlobalMemory, AllocLockSizeAndFree) {
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(h), 0x10000u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  // FALSE is the good result here: the count goes from 1 to 0, and the call returns whether the
  // block is still locked.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFree(h), nullptr);
  // Every call on a freed handle fails without harm.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalHandle(p), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroesGrowth) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  EXPECT_EQ(p[4095], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  // Shrinking a locked block keeps its address.
  ASSERT_EQ(GlobalReAlloc(h, 2, 0), h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalSize(h), 2u);
  GlobalFree(h);
}

TEST(GlobalMemory, FixedLockedBlockDoesNotMoveWithoutPermission) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
  GlobalLock(h);
  // Growing from 8 to 64 bytes may need a new address, so a locked fixed block refuses it and
  // keeps its old size unless GMEM_MOVEABLE is passed.
  EXPECT_EQ(GlobalReAlloc(h, 64, 0), nullptr);
  EXPECT_EQ(GlobalSize(h), 8u);
  EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), h);
  GlobalFree(h);
}

TEST(GlobalMemory, SeamCapsAndFailsAllocations) {
  kv::test::ScopedAllocPolicy restore;
  kv::test::SetGlobalAllocCap(64 * 1024);
  EXPECT_EQ(GlobalAlloc(GHND, 256 * 1024), nullptr);
  HGLOBAL ok = GlobalAlloc(GHND, 32 * 1024);
  EXPECT_NE(ok, nullptr);
  GlobalFree(ok);
  kv::test::SetGlobalAllocCap(0);
  // With a countdown of 1, the next allocation succeeds and the one after it fails.
  kv::test::FailGlobalAllocAfter(1);
  HGLOBAL one = GlobalAlloc(GHND, 16);
  EXPECT_NE(one, nullptr);
  EXPECT_EQ(GlobalAlloc(GHND, 16), nullptr);
  GlobalFree(one);
}

TEST(GlobalMemory, RefusesBlocksOfTwoGigabytesOrMore) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x80000000u), nullptr);
  HGLOBAL zero = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_NE(zero, nullptr);
  EXPECT_NE(GlobalLock(zero), nullptr);
  GlobalFree(zero);
}

}  // namespace
