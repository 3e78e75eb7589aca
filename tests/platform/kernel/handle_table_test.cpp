/*
 * Checks a table that owns objects and hands out 16-bit numbers for them. Insert takes ownership
 * and returns a handle, Get looks the object up, and Remove gives it back and makes the handle
 * stale. Zero is never a valid handle, so Insert can use it to report a full table.
 */
#include "platform/kernel/handle_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Thing {
  int value;
};

TEST(HandleTable, HandlesAreSmallAndStaleOnesFail) {
  // The constructor argument is the first handle given out.
  kv::HandleTable<Thing> table(33);
  uint32_t a = table.Insert(std::make_unique<Thing>(Thing{1}));
  uint32_t b = table.Insert(std::make_unique<Thing>(Thing{2}));
  EXPECT_EQ(a, 33u);
  EXPECT_EQ(b, 34u);
  EXPECT_EQ(table.Get(a)->value, 1);
  EXPECT_NE(table.Remove(a), nullptr);
  EXPECT_EQ(table.Get(a), nullptr);
  EXPECT_EQ(table.Remove(a), nullptr);
  EXPECT_EQ(table.Get(0), nullptr);
  EXPECT_EQ(table.Get(0x12345), nullptr);
  EXPECT_EQ(table.Count(), 1u);
}

TEST(HandleTable, AnyOfSeesOnlyLiveObjects) {
  kv::HandleTable<Thing> table(1);
  auto isSeven = [](const Thing& t) { return t.value == 7; };
  EXPECT_FALSE(table.AnyOf(isSeven));
  table.Insert(std::make_unique<Thing>(Thing{3}));
  uint32_t seven = table.Insert(std::make_unique<Thing>(Thing{7}));
  EXPECT_TRUE(table.AnyOf(isSeven));
  table.Remove(seven);
  EXPECT_FALSE(table.AnyOf(isSeven));
}

TEST(HandleTable, ReuseIsDelayedUntilTheRangeIsSpentThenOldestFirst) {
  kv::HandleTable<Thing> table(1);
  std::set<uint32_t> seen;
  uint32_t first = table.Insert(std::make_unique<Thing>());
  table.Remove(first);
  // A freed handle does not come back while fresh numbers remain.
  for (uint32_t i = 2; i <= 0xFFFF; ++i) {
    uint32_t h = table.Insert(std::make_unique<Thing>());
    // An ASSERT stops at the first wrong number instead of reporting thousands of them.
    ASSERT_EQ(h, i);
  }
  // Handles 2 to 0xFFFF are all in use now, so the one freed at the start is the only one left.
  EXPECT_EQ(table.Insert(std::make_unique<Thing>()), first);
  EXPECT_EQ(table.Insert(std::make_unique<Thing>()), 0u);  // full
  // 700 is freed before 500 and must come back first, which shows that age decides and not the
  // lower number.
  table.Remove(700);
  table.Remove(500);
  EXPECT_EQ(table.Insert(std::make_unique<Thing>()), 700u);
  EXPECT_EQ(table.Insert(std::make_unique<Thing>()), 500u);
}

}  // namespace
