// The plug-in framework inside the test program: ENTRYPOINT1's dispatch and the life of the filter
// object, the parameter block's travel, the handles, and the base class's row stepping.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "filterhost/FotoHandle.h"
#include "filterhost/PIFilter.h"
#include "filters/framework/CPlugInFilter.h"
#include "filters/framework/FilterLibrary.h"
#include "filters/framework/FotoAlloc.h"
#include "platform/kernel/memory.h"
#include "platform/testsupport/memory_seam.h"

KVAPI int16_t ENTRYPOINT1(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

namespace {

// Amount and channel, as a two-field parameter block.
struct Block {
  int16_t amount;
  int16_t channel;
};

// Global because the framework creates and deletes the filter objects itself; a test has no
// pointer to them and can only look here.
struct Counters {
  int made = 0;
  int gone = 0;
  int abouts = 0;
  std::vector<int16_t> amountsSeen;  // at each call, the object's field
} counters;

// 1 is success and any other value a failure. OnAbout has no return value and is not affected.
int answer = 1;  // what the operations answer
bool throwInContinue = false;

class TestFilter : public CPlugInFilter {
 public:
  TestFilter() { ++counters.made; }
  ~TestFilter() override { ++counters.gone; }
  void OnAbout() override { ++counters.abouts; }
  // Notes the amount on entry, before adding 5, so amountsSeen shows what was loaded from the
  // block and the block afterwards shows what was stored.
  int OnParameters() override {
    counters.amountsSeen.push_back(m_amount);
    m_amount = static_cast<int16_t>(m_amount + 5);  // the "dialog" changes a setting
    return answer;
  }
  // The base class runs only when the answer is 1; otherwise the failure is returned without it.
  int OnPrepare() override {
    counters.amountsSeen.push_back(m_amount);
    return answer == 1 ? CPlugInFilter::OnPrepare() : answer;
  }
  int OnContinue() override {
    if (throwInContinue) throw std::runtime_error("inside the filter");
    return answer;
  }
  // The block is the only way settings pass from one object to the next. Both directions must copy
  // the same fields, or a setting would be lost between calls.
  void LoadParameters(const void* block) override {
    m_amount = static_cast<const Block*>(block)->amount;
    m_channel = static_cast<const Block*>(block)->channel;
  }
  void StoreParameters(void* block) const override {
    static_cast<Block*>(block)->amount = m_amount;
    static_cast<Block*>(block)->channel = m_channel;
  }

 private:
  int16_t m_amount = 0;
  int16_t m_channel = 0;
};

}  // namespace

// What the framework needs to know of this plug-in: the block's size, how to fill it with defaults
// (amount 10, channel 0) and how to make the filter object.
const FilterLibrary kFilterLibrary = {
    sizeof(Block),
    [](void* block) {
      *static_cast<Block*>(block) = Block{10, 0};
    },
    []() -> CPlugInFilter* { return new TestFilter; },
    true,
};

namespace {

class Framework : public ::testing::Test {
 protected:
  // The counters and switches are globals, so they are reset here to keep one test from affecting
  // the next.
  void SetUp() override {
    counters = Counters{};
    answer = 1;
    throwInContinue = false;
    record.filterRect = Rect{0, 0, 240, 320};
  }
  void TearDown() override {
    // Finish comes first because it still receives the record and the data value; the handles
    // behind them are freed only afterwards.
    ENTRYPOINT1(filterSelectorFinish, &record, &data, &result);  // leaves no filter object behind
    FreeFotoHandle(reinterpret_cast<FOTOHANDLE>(data));
    FreeFotoHandle(record.parameters);
  }
  int16_t Call(int16_t selector) {
    // 7 is neither of the results the tests expect, so an entry point that returned 0 or 1 without
    // writing the result would fail the comparison below.
    result = 7;
    const int16_t returned = ENTRYPOINT1(selector, &record, &data, &result);
    EXPECT_EQ(returned, result);
    return result;
  }
  // Looks the handle up on each use, because several tests replace record.parameters or have the
  // framework do so.
  Block& Parameters() { return *static_cast<Block*>(FotoData(record.parameters)); }

  FilterRecord record{};
  intptr_t data = 0;
  int16_t result = 0;
};

TEST_F(Framework, TheFirstCallMakesTheHandlesWithDefaults) {
  EXPECT_EQ(Call(filterSelectorPrepare), 0);
  ASSERT_NE(data, 0);
  auto* handle = reinterpret_cast<FOTOHANDLE>(data);
  EXPECT_EQ(std::memcmp(&handle->tag, "OTOF", 4), 0);  // 'FOTO' stored as 4F 54 4F 46
  // The data handle's memory begins with a pointer to the caller's record.
  EXPECT_EQ(*static_cast<FilterRecord**>(handle->data), &record);
  EXPECT_GE(FotoDataSize(handle), sizeof(void*));
  ASSERT_NE(record.parameters, nullptr);
  EXPECT_EQ(Parameters().amount, 10);
  EXPECT_EQ(FotoDataSize(record.parameters), sizeof(Block));
}

TEST_F(Framework, ParametersTravelAroundEveryCall) {
  Call(filterSelectorPrepare);
  Parameters().amount = 40;  // the host's block, as a run left it
  EXPECT_EQ(Call(filterSelectorParameters), 0);
  EXPECT_EQ(Parameters().amount, 45);  // the object's change reached the block
  EXPECT_EQ(Call(filterSelectorPrepare), 0);
  // The first Prepare loads the default 10, Parameters loads the 40 written by the test and stores
  // 45, and the second Prepare loads that 45.
  EXPECT_EQ(counters.amountsSeen, (std::vector<int16_t>{10, 40, 45}));
}

TEST_F(Framework, NoDataValueMeansDefaultsEvenWithABlock) {
  Call(filterSelectorPrepare);
  Parameters().amount = 40;
  Call(filterSelectorFinish);
  FreeFotoHandle(reinterpret_cast<FOTOHANDLE>(data));
  // A zero data value marks a first call. The existing block is then kept as memory but refilled,
  // so 40 becomes 10 under the same handle.
  data = 0;
  FOTOHANDLE kept = record.parameters;
  Call(filterSelectorPrepare);
  EXPECT_EQ(record.parameters, kept);
  EXPECT_EQ(Parameters().amount, 10);
}

TEST_F(Framework, DataWithoutABlockGetsDefaults) {
  Call(filterSelectorPrepare);
  FOTOHANDLE old = record.parameters;
  record.parameters = nullptr;  // a host that kept the data but not the block
  EXPECT_EQ(Call(filterSelectorPrepare), 0);
  ASSERT_NE(record.parameters, nullptr);
  EXPECT_EQ(Parameters().amount, 10);
  // The record now points to the new block, which TearDown frees; the old one is known only to
  // this test.
  FreeFotoHandle(old);
}

TEST_F(Framework, ABlockTooSmallIsNeverWrittenInto) {
  Call(filterSelectorPrepare);
  // 2 bytes cannot hold the 4 of Block, so the framework must put a block of its own in the record
  // and leave this one alone.
  FOTOHANDLE small = AllocHandle(2);  // another library's block
  *static_cast<int16_t*>(FotoData(small)) = 77;
  FOTOHANDLE ours = record.parameters;
  record.parameters = small;
  EXPECT_EQ(Call(filterSelectorParameters), 0);
  EXPECT_NE(record.parameters, small);
  EXPECT_EQ(FotoDataSize(record.parameters), sizeof(Block));
  EXPECT_EQ(Parameters().amount, 15);  // defaults, then the dialog's change
  EXPECT_EQ(*static_cast<int16_t*>(FotoData(small)), 77);
  // Three blocks exist by now. TearDown frees the one in the record, and these two are left to the
  // test.
  FreeFotoHandle(small);
  FreeFotoHandle(ours);
}

TEST_F(Framework, TheObjectLivesUntilFinishOrAFailure) {
  Call(filterSelectorPrepare);
  Call(filterSelectorStart);
  // Start reuses the object that Prepare made.
  EXPECT_EQ(counters.made, 1);
  EXPECT_EQ(Call(filterSelectorFinish), 0);
  EXPECT_EQ(counters.gone, 1);
  // The next run constructs a fresh object; only the block carries settings over.
  Call(filterSelectorPrepare);
  EXPECT_EQ(counters.made, 2);

  answer = 0;
  // An answer of 0 from the filter becomes result 1 for the host, and the failed object is deleted
  // at once.
  EXPECT_EQ(Call(filterSelectorContinue), 1);
  EXPECT_EQ(counters.gone, 2);
  answer = 1;
  EXPECT_EQ(Call(7), 1);  // an unknown selector: a fresh object, then deleted
  EXPECT_EQ(counters.made, 3);
  EXPECT_EQ(counters.gone, 3);
  answer = 2;  // only exactly 1 is success
  // The unknown selector left no object, so this call makes a new one and deletes it on failure.
  // The throwing call below does the same, with the exception turned into result 1.
  EXPECT_EQ(Call(filterSelectorParameters), 1);
  answer = 1;
  throwInContinue = true;
  EXPECT_EQ(Call(filterSelectorContinue), 1);
  EXPECT_EQ(counters.made, counters.gone);
}

TEST_F(Framework, AboutAnswersSuccess) {
  answer = 0;  // whatever the operations would say
  // About reports success even though the answer is set to failure.
  EXPECT_EQ(Call(filterSelectorAbout), 0);
  EXPECT_EQ(counters.abouts, 1);
}

TEST_F(Framework, CallsWithoutRecordOrMemory) {
  int16_t r = 7;
  // With no record there is nothing to work on, but the failure is still written to the result as
  // well as returned.
  EXPECT_EQ(ENTRYPOINT1(filterSelectorPrepare, nullptr, &data, &r), 1);
  EXPECT_EQ(r, 1);
  kv::test::ScopedAllocPolicy policy;
  // No allocation succeeds, so the call fails before the data value is set.
  kv::test::FailGlobalAllocAfter(0);
  EXPECT_EQ(Call(filterSelectorPrepare), 1);
  EXPECT_EQ(data, 0);
  kv::test::FailGlobalAllocAfter(2);  // the data handle, but no parameters
  EXPECT_EQ(Call(filterSelectorPrepare), 1);
  EXPECT_EQ(record.parameters, nullptr);
  // No filter object was made in any of these calls: both handles have to exist first.
  EXPECT_EQ(counters.made, 0);
}

TEST(PlugInFilter, RowStepping) {
  FilterRecord record{};
  // The order is top, left, bottom, right: 240 rows of 320 pixels.
  record.filterRect = Rect{0, 0, 240, 320};
  CPlugInFilter filter;
  filter.m_pRecord = &record;
  // Start selects the first row as a strip one pixel high, and NextRow moves the input and output
  // strips down together.
  ASSERT_EQ(filter.OnStart(), 1);
  auto rect = [](const Rect& r) { return std::vector<int>{r.top, r.left, r.bottom, r.right}; };
  EXPECT_EQ(rect(record.inRect), (std::vector<int>{0, 0, 1, 320}));
  EXPECT_EQ(rect(record.outRect), (std::vector<int>{0, 0, 1, 320}));
  EXPECT_TRUE(filter.NextRow());
  EXPECT_EQ(rect(record.inRect), (std::vector<int>{1, 0, 2, 320}));
  EXPECT_EQ(rect(record.outRect), (std::vector<int>{1, 0, 2, 320}));
  int more = 1;
  while (record.inRect.top < 239) more = filter.NextRow();
  // The step from row 238 to row 239 still reports a row to process.
  EXPECT_TRUE(more);
  // The next top would be 240, the bottom of the filter rectangle, so there are no more rows.
  EXPECT_FALSE(filter.NextRow());  // after row 239
  EXPECT_FALSE(AdvanceRow(&record));

  record.bufferSpace = 99;
  EXPECT_EQ(filter.OnPrepare(), 1);
  EXPECT_EQ(record.bufferSpace, 0);
  CPlugInFilter unbound;
  // A filter with no record bound answers 0, which is failure, instead of using the null pointer.
  EXPECT_EQ(unbound.OnPrepare(), 0);
  EXPECT_EQ(unbound.OnStart(), 0);
  Rect r{};
  // SetRect takes left, top, right, bottom, while the lambda lists top first, so 1, 2, 3, 4 reads
  // back as 2, 1, 4, 3.
  CPlugInFilter::SetRect(r, 1, 2, 3, 4);
  EXPECT_EQ(rect(r), (std::vector<int>{2, 1, 4, 3}));
}

}  // namespace
