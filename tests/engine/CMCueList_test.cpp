#include "engine/CMCueList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/cue_support.h"

namespace {

using Cues = std::vector<std::string>;

// Reads the undo record, which the list keeps to itself.
class CueList : public CMCueList {
 public:
  std::string LastOperation() const { return static_cast<LPCSTR>(m_lastOperation); }
  Cues UndoCopies() const {
    Cues out;
    for (int i = 0; i < m_undoCopies.GetSize(); ++i) out.push_back(Describe(*static_cast<CMCue*>(m_undoCopies[i])));
    return out;
  }
  Cues Contents() const {
    Cues out;
    for (int i = 0; i < GetSize(); ++i) out.push_back(Describe(GetCue(i)));
    return out;
  }
  void Add(const char* name, LONG startMs, LONG endMs) { ASSERT_TRUE(Insert(CMCue(name, Ms(startMs), Ms(endMs)))); }
};

CMCue Span(LONG startS, LONG endS) { return CMCue(Sec(startS), Sec(endS)); }

TEST(CMCueList, NamedCuesSortByStartAndKeepTheirOrderOnTies) {
  CueList list;
  list.Add("late", 6000, 8000);
  list.Add("b", 1000, 2000);
  list.Add("a", 1000, 3000);
  list.Add("mid", 3000, 4000);
  list.Add("c", 1000, 1000);
  EXPECT_EQ(list.Contents(), (Cues{"b 1-2", "a 1-3", "c 1-1", "mid 3-4", "late 6-8"}));
  EXPECT_EQ(list.Find("mid"), 3);
  EXPECT_EQ(list.Find("MID"), -1);  // names are case-sensitive
  EXPECT_EQ(list.GetInsertIndex(Sec(1)), 3);
  EXPECT_EQ(list.GetInsertIndex(Sec(6)), -1);
  EXPECT_EQ(Describe(*list.GetAt(4)), "late 6-8");
  EXPECT_EQ(Describe(list.GetCue(5)), "0-0");  // out of range: an empty cue
  EXPECT_EQ(Describe(list.GetCue(-1)), "0-0");
  list.m_currentName = "late";
  EXPECT_STREQ(list.m_currentName, "late");
}

TEST(CMCueList, RefusedInsertLeavesTheUndoRecord) {
  CueList list;
  list.Add("a", 1000, 2000);
  list.Add("b", 3000, 4000);
  EXPECT_FALSE(list.Insert(CMCue("a", Sec(7), Sec(9))));
  EXPECT_EQ(list.Contents(), (Cues{"a 1-2", "b 3-4"}));
  list.Undo();  // still inverts the insert of b
  EXPECT_EQ(list.Contents(), (Cues{"a 1-2"}));
  list.Undo();  // and redoes it
  EXPECT_EQ(list.Contents(), (Cues{"a 1-2", "b 3-4"}));
}

TEST(CMCueList, ChangeAndDeleteByNameUndoAndRedo) {
  CueList list;
  list.Add("a", 1000, 2000);
  list.Add("b", 3000, 4000);
  EXPECT_FALSE(list.Change(CMCue("zz", Sec(1), Sec(2))));
  EXPECT_FALSE(list.Delete(CMCue("zz", Sec(1), Sec(2))));
  EXPECT_EQ(list.LastOperation(), "insert");

  // Same start: only the end changes.
  ASSERT_TRUE(list.Change(CMCue("a", Sec(1), Sec(5))));
  EXPECT_EQ(list.Contents(), (Cues{"a 1-5", "b 3-4"}));
  list.Undo();
  EXPECT_EQ(list.Contents(), (Cues{"a 1-2", "b 3-4"}));
  list.Undo();
  EXPECT_EQ(list.Contents(), (Cues{"a 1-5", "b 3-4"}));

  // A new start sorts the cue anew.
  ASSERT_TRUE(list.Change(CMCue("a", Sec(6), Sec(7))));
  EXPECT_EQ(list.Contents(), (Cues{"b 3-4", "a 6-7"}));
  EXPECT_EQ(list.LastOperation(), "change");
  EXPECT_EQ(list.UndoCopies(), (Cues{"a 1-5"}));
  list.Undo();
  EXPECT_EQ(list.Contents(), (Cues{"a 1-5", "b 3-4"}));

  ASSERT_TRUE(list.Delete(CMCue("b", CMTimeValue(), CMTimeValue())));
  EXPECT_EQ(list.Contents(), (Cues{"a 1-5"}));
  list.Undo();
  EXPECT_EQ(list.Contents(), (Cues{"a 1-5", "b 3-4"}));
  list.Undo();
  EXPECT_EQ(list.Contents(), (Cues{"a 1-5"}));
}

TEST(CMCueList, UndoWithoutAnOperationDoesNothing) {
  CueList list;
  list.Undo();
  EXPECT_EQ(list.LastOperation(), "");
  EXPECT_TRUE(list.Contents().empty());
}

// The worked example: delete 2 s to 5 s over five cues, undo, redo, undo.
TEST(CMCueList, DeleteRangeUndoAndRedo) {
  CueList list;
  list.Add("A", 6000, 8000);
  list.Add("B", 3000, 4000);
  list.Add("C", 1000, 9000);
  list.Add("D", 1000, 3000);
  list.Add("E", 1000, 5000);
  ASSERT_TRUE(list.Delete(Span(2, 5)));
  const Cues afterDelete{"C 1-6", "D 1-2", "E 1-2", "A 3-5"};
  EXPECT_EQ(list.Contents(), afterDelete);
  EXPECT_EQ(list.UndoCopies(), (Cues{"2-5", "B 3-4"}));

  list.Undo();
  const Cues afterUndo{"C 1-9", "D 1-2", "E 1-2", "B 3-4", "A 6-8"};
  EXPECT_EQ(list.Contents(), afterUndo);  // D and E stay at 1-2
  EXPECT_EQ(list.LastOperation(), "insert");
  list.Undo();
  EXPECT_EQ(list.Contents(), afterDelete);
  list.Undo();
  EXPECT_EQ(list.Contents(), afterUndo);
}

// One cue against insert-time and delete-range spans on either side of it and across it.
TEST(CMCueList, CuesFollowInsertedAndDeletedTime) {
  struct Case {
    LONG cueStart, cueEnd;
    bool insert;  // insert time (paste), else delete a range (cut, delete, trim)
    LONG spanStart, spanEnd;
    const char* after;  // "" when the cue is removed
    const char* afterUndo;
  };
  const Case cases[] = {
      // insert time of the span's length at its start
      {4, 6, true, 3, 5, "x 6-8", "x 4-6"},  // before the cue
      {4, 6, true, 4, 6, "x 6-8", "x 4-6"},  // at its start
      {4, 6, true, 5, 7, "x 4-8", "x 4-6"},  // inside
      {4, 6, true, 6, 8, "x 4-6", "x 4-6"},  // at its end
      {4, 6, true, 7, 9, "x 4-6", "x 4-6"},  // after
      {4, 4, true, 4, 6, "x 6-6", "x 4-4"},  // an empty cue at the span's start moves
      {4, 4, true, 5, 7, "x 4-4", "x 4-4"},
      // delete the range
      {4, 8, false, 1, 2, "x 3-7", "x 4-8"},   // before
      {4, 8, false, 1, 4, "x 1-5", "x 4-8"},   // ending at the start
      {4, 8, false, 1, 5, "", "x 4-8"},        // across the start
      {4, 8, false, 4, 5, "", "x 4-8"},        // from the start
      {4, 8, false, 4, 8, "", "x 4-8"},        // the whole cue
      {4, 8, false, 3, 9, "", "x 4-8"},        // around it
      {4, 8, false, 5, 6, "x 4-7", "x 4-8"},   // inside
      {4, 8, false, 5, 8, "x 4-5", "x 4-5"},   // inside to the end: undo does not grow it back
      {4, 8, false, 5, 9, "x 4-5", "x 4-5"},   // from inside to after
      {4, 8, false, 8, 9, "x 4-8", "x 4-8"},   // from the end
      {4, 8, false, 9, 10, "x 4-8", "x 4-8"},  // after
      {4, 4, false, 2, 4, "x 2-2", "x 4-4"},   // an empty cue at the span's end moves
      {4, 4, false, 4, 4, "x 4-4", "x 4-4"},
      {4, 4, false, 4, 5, "", "x 4-4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cue " << c.cueStart << "-" << c.cueEnd << (c.insert ? " insert " : " delete ")
                                    << c.spanStart << "-" << c.spanEnd);
    CueList list;
    list.Add("x", c.cueStart * 1000, c.cueEnd * 1000);
    ASSERT_TRUE(c.insert ? list.Insert(Span(c.spanStart, c.spanEnd)) : list.Delete(Span(c.spanStart, c.spanEnd)));
    EXPECT_EQ(list.Contents(), *c.after ? Cues{c.after} : Cues{});
    list.Undo();
    EXPECT_EQ(list.Contents(), Cues{c.afterUndo});
  }
}

TEST(CMCueList, ClearRemovesEveryCueInOneUndoableDelete) {
  CueList list;
  list.Add("start", 0, 0);
  list.Add("neg", -2000, -1000);
  list.Add("a", 1000, 3000);
  list.Add("b", 1500, 2500);
  list.Add("end", 3000, 3000);  // empty, at the latest end
  list.Add("end2", 3000, 3000);
  const Cues all{"neg -2--1", "start 0-0", "a 1-3", "b 1500ms-2500ms", "end 3-3", "end2 3-3"};
  ASSERT_EQ(list.Contents(), all);

  list.Clear();
  EXPECT_TRUE(list.Contents().empty());
  EXPECT_EQ(list.LastOperation(), "delete");
  EXPECT_EQ(list.UndoCopies().front(), "-2-3");
  list.Undo();
  EXPECT_EQ(list.Contents(), all);
  list.Undo();  // redo
  EXPECT_TRUE(list.Contents().empty());
  list.Undo();
  EXPECT_EQ(list.Contents(), all);
}

TEST(CMCueList, ClearingALoneEmptyCueAtZero) {
  CueList list;
  list.Add("zero", 0, 0);
  list.Clear();
  EXPECT_TRUE(list.Contents().empty());
  list.Undo();
  EXPECT_EQ(list.Contents(), (Cues{"zero 0-0"}));
}

TEST(CMCueList, ClearingAnEmptyListRecordsTheSpanFromZeroToZero) {
  CueList list;
  list.Clear();
  EXPECT_EQ(list.LastOperation(), "delete");
  EXPECT_EQ(list.UndoCopies(), (Cues{"0-0"}));
}

}  // namespace
