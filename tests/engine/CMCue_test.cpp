/*
 * Checks that a cue's start, end and length stay consistent however they are set, and where a time
 * falls relative to a cue. Expected values are mostly the short text that Describe gives, name
 * first and then the times in seconds.
 */
#include "engine/CMCue.h"

#include <gtest/gtest.h>

#include "tests/engine/cue_support.h"

namespace {

TEST(CMCue, ConstructorsOrderTheTimes) {
  EXPECT_EQ(Describe(CMCue()), "0-0");
  EXPECT_EQ(Describe(CMCue(Sec(8), Sec(5))), "5-8");
  CMCue named("intro", Sec(2), Sec(3));
  EXPECT_EQ(Describe(named), "intro 2-3");
  EXPECT_EQ(MsOf(named.GetLength()), 1000);
  CMCue copy(named);
  EXPECT_EQ(Describe(copy), "intro 2-3");
  CMCue assigned;
  assigned = named;
  EXPECT_EQ(Describe(assigned), "intro 2-3");
  assigned.SetName("outro");
  EXPECT_EQ(Describe(assigned), "outro 2-3");
}

TEST(CMCue, SettersKeepStartBeforeEnd) {
  struct Case {
    const char* what;
    void (CMCue::*set)(const CMTimeValue&);
    CMTimeValue t;
    const char* expected;
  };
  // Each case starts from a new 5-8 cue. A start or end set past its opposite drags that one
  // along, so start 9 gives 9-9. A length of -2 keeps the end at 8 and moves the start to 6.
  const Case cases[] = {
      {"start inside", &CMCue::SetStart, Sec(6), "6-8"},
      {"start past the end", &CMCue::SetStart, Sec(9), "9-9"},
      {"end inside", &CMCue::SetEnd, Sec(7), "5-7"},
      {"end before the start", &CMCue::SetEnd, Sec(3), "5-5"},
      {"length", &CMCue::SetLength, Sec(1), "5-6"},
      {"negative length moves the start", &CMCue::SetLength, Sec(-2), "6-8"},
      {"zero length", &CMCue::SetLength, CMTimeValue(), "5-5"},
  };
  for (const Case& c : cases) {
    CMCue cue(Sec(5), Sec(8));
    (cue.*c.set)(c.t);
    EXPECT_EQ(Describe(cue), c.expected) << c.what;
    EXPECT_TRUE(cue.GetLength() == cue.GetEnd() - cue.GetStart()) << c.what;
  }
  // The three times take the rate of the value set.
  CMCue cue(Sec(5), Sec(8));
  cue.SetStart(CMTimeValue(150, 25));  // 6 s
  EXPECT_EQ(cue.GetEnd().GetRate(), 25);
  EXPECT_EQ(cue.GetLength().GetRate(), 25);
  cue.SetEnd(CMTimeValue(270, 30));  // 9 s
  EXPECT_EQ(cue.GetStart().GetRate(), 30);
}

TEST(CMCue, HitTestAnswersInOrder) {
  const CMCue cue(Sec(2), Sec(5));
  struct Case {
    CMTimeValue t;
    int expected;
  };
  const Case cases[] = {{Sec(2), -1}, {Sec(5), 1}, {Sec(1), -2}, {Sec(6), 2}, {Sec(3), 0}, {Ms(4999), 0}};
  for (const Case& c : cases) EXPECT_EQ(cue.HitTest(c.t), c.expected) << MsOf(c.t);
  // Time 4 is both start and end here; the start is answered first, so the result is -1 and not 1.
  const CMCue empty(Sec(4), Sec(4));
  EXPECT_EQ(empty.HitTest(Sec(4)), -1);
  EXPECT_EQ(empty.HitTest(Sec(3)), -2);
  EXPECT_EQ(empty.HitTest(Sec(5)), 2);
}

}  // namespace
