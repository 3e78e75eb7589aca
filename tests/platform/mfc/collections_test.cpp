/*
 * Checks the array and list classes through their public calls. Arrays are addressed by index, so
 * inserts and removals shift later elements; lists are addressed by POSITION, which keeps naming
 * its element while others come and go. Values and Walk copy a container into a vector so that one
 * comparison covers its whole content and order. The death tests pin down that bad indexes, empty
 * lists and null positions end the process with a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxcoll.h"

namespace {

template <class Array>
std::vector<DWORD> Values(const Array& a) {
  std::vector<DWORD> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i]);
  return v;
}

TEST(Arrays, InsertRemoveAndGrow) {
  CDWordArray a;
  EXPECT_EQ(a.GetUpperBound(), -1);
  EXPECT_EQ(a.Add(10), 0);
  EXPECT_EQ(a.Add(30), 1);
  a.InsertAt(1, 20);
  // The third argument is a repeat count: two fives go in front and 10, 20, 30 move up to indexes
  // 2 to 4.
  a.InsertAt(0, 5, 2);
  EXPECT_EQ(Values(a), (std::vector<DWORD>{5, 5, 10, 20, 30}));
  a.RemoveAt(1, 2);
  EXPECT_EQ(Values(a), (std::vector<DWORD>{5, 20, 30}));
  // Inserting or setting past the end grows the array with zeros.
  a.InsertAt(5, 99);
  EXPECT_EQ(Values(a), (std::vector<DWORD>{5, 20, 30, 0, 0, 99}));
  // The size is 6 here, so index 6 is filled with zero and index 7 takes the value.
  a.SetAtGrow(7, 1);
  EXPECT_EQ(a.GetSize(), 8);
  EXPECT_EQ(a[6], 0u);
  a.SetSize(2);
  a[1] = 21;
  a.ElementAt(0) += 1;
  EXPECT_EQ(Values(a), (std::vector<DWORD>{6, 21}));

  CDWordArray other;
  other.Add(7);
  other.Add(8);
  a.InsertAt(1, &other);
  EXPECT_EQ(Values(a), (std::vector<DWORD>{6, 7, 8, 21}));
  // The source is also the target, so its four elements must be taken as they were before the
  // shift.
  a.InsertAt(0, &a);  // from itself
  EXPECT_EQ(Values(a), (std::vector<DWORD>{6, 7, 8, 21, 6, 7, 8, 21}));
  a.RemoveAll();
  EXPECT_EQ(a.GetSize(), 0);
}

TEST(Arrays, HoldPointersAndStringsWithoutOwningThem) {
  CObArray objects;
  CObArray first;
  CObArray second;
  objects.Add(&first);
  objects.Add(&second);
  // The array becomes second, first, second, which is why index 2 exists for SetAt below.
  objects.InsertAt(0, objects.GetAt(1));  // an element of the array itself
  EXPECT_EQ(objects[0], &second);
  EXPECT_EQ(objects[1], &first);
  objects.SetAt(2, nullptr);
  EXPECT_EQ(objects.GetAt(2), nullptr);

  CStringArray names;
  names.Add("intro");
  names.Add(CString("outro"));
  names.SetAtGrow(3, names[0]);
  EXPECT_EQ(names.GetSize(), 4);
  EXPECT_TRUE(names[2].IsEmpty());
  EXPECT_EQ(names[3], "intro");
  names.ElementAt(1) += "!";
  EXPECT_EQ(names.GetAt(1), "outro!");

  CWordArray words;
  words.SetSize(3);
  words[2] = 0xFFFF;
  EXPECT_EQ(words.GetData()[2], 0xFFFF);
  CPtrArray pointers;
  int x = 0;
  pointers.Add(&x);
  EXPECT_EQ(pointers[0], &x);
}

TEST(ArraysDeathTest, IndexOutsideTheArrayStops) {
  CPtrArray a;
  a.Add(nullptr);
  EXPECT_DEATH(a.GetAt(1), "out of range");
  // Index 0 is valid, but a count of 2 runs past the single element.
  EXPECT_DEATH(a.RemoveAt(0, 2), "out of range");
  EXPECT_DEATH(a.SetAt(-1, nullptr), "out of range");
}

std::vector<std::string> Walk(const CStringList& list, bool forward) {
  std::vector<std::string> out;
  // GetNext and GetPrev return the element at pos and move pos on; it turns null after the last
  // one, and an empty list starts out null.
  POSITION pos = forward ? list.GetHeadPosition() : list.GetTailPosition();
  while (pos) out.emplace_back(forward ? list.GetNext(pos) : list.GetPrev(pos));
  return out;
}

TEST(Lists, PositionsStayValidThroughEdits) {
  CStringList list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  POSITION b = list.AddTail("b");
  list.AddHead("a");
  POSITION d = list.AddTail("d");
  list.InsertBefore(d, "c");
  list.InsertAfter(d, "e");
  // A null position means the list's end on that side: before the head here, after the tail below.
  list.InsertBefore(nullptr, "head");
  list.InsertAfter(nullptr, "tail");
  using V = std::vector<std::string>;
  EXPECT_EQ(Walk(list, true), (V{"head", "a", "b", "c", "d", "e", "tail"}));
  EXPECT_EQ(Walk(list, false), (V{"tail", "e", "d", "c", "b", "a", "head"}));
  EXPECT_EQ(list.GetCount(), 7);

  list.RemoveAt(b);
  EXPECT_EQ(list.GetAt(d), "d");  // other positions survive
  list.SetAt(d, "D");
  EXPECT_EQ(list.RemoveHead(), "head");
  EXPECT_EQ(list.RemoveTail(), "tail");
  EXPECT_EQ(Walk(list, true), (V{"a", "c", "D", "e"}));
  EXPECT_EQ(list.GetHead(), "a");
  EXPECT_EQ(list.GetTail(), "e");

  EXPECT_EQ(list.Find("D"), d);
  // The search begins after the given position, so d itself is not found.
  EXPECT_EQ(list.Find("D", d), nullptr);
  EXPECT_EQ(list.Find("x"), nullptr);
  EXPECT_EQ(list.FindIndex(2), d);
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);

  CStringList more;
  more.AddTail("1");
  more.AddTail("2");
  list.AddHead(&more);
  list.AddTail(&more);
  // The copy must stop at the old tail, turning 8 elements into 16; following the growing list
  // would never end.
  list.AddTail(&list);  // from itself
  EXPECT_EQ(Walk(list, true), (V{"1", "2", "a", "c", "D", "e", "1", "2", "1", "2", "a", "c", "D", "e", "1", "2"}));
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(Lists, PointerListsFindByIdentity) {
  CObList objects;
  CObArray one;
  CObArray two;
  objects.AddTail(&one);
  POSITION second = objects.AddTail(&two);
  objects.AddTail(&one);
  EXPECT_EQ(objects.Find(&two), second);
  // The inner Find yields the first node, so the outer one passes over two and reaches the third.
  POSITION again = objects.Find(&one, objects.Find(&one));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(objects.GetAt(again), &one);
  EXPECT_NE(again, objects.GetHeadPosition());

  CPtrList pointers;
  int x = 0;
  pointers.AddHead(&x);
  EXPECT_EQ(pointers.GetHead(), &x);
}

TEST(ListsDeathTest, EmptyListsAndNullPositionsStop) {
  CPtrList list;
  EXPECT_DEATH(list.GetHead(), "list is empty");
  EXPECT_DEATH(list.RemoveTail(), "list is empty");
  // GetNext advances its argument, so it needs a variable and not a literal null.
  POSITION none = nullptr;
  EXPECT_DEATH(list.GetNext(none), "NULL");
}

}  // namespace
