/*
 * Exercises CString through its public calls: construction, comparison, slicing, searching,
 * trimming, direct buffer access and formatting. Each test builds its own strings, so the tests
 * share no state and can run in any order. Inside a test the steps do depend on order, because one
 * string is often edited, checked and edited again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/mfc/afx.h"

namespace {

TEST(CString, ConstructsComparesAndConcatenates) {
  // A null pointer counts as an empty string here, and in += below it adds nothing.
  CString empty(static_cast<LPCSTR>(nullptr));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(CString("abcdef", 3), "abc");
  EXPECT_EQ(CString("ab", 10), "ab");  // stops at the terminating zero
  EXPECT_EQ(CString('-', 3), "---");

  CString name = "Cue";
  name += ' ';
  name += CString("one");
  name += static_cast<LPCSTR>(nullptr);
  EXPECT_EQ(name, "Cue one");
  EXPECT_EQ("x" + name + '!', "xCue one!");
  EXPECT_EQ(name.GetLength(), 7);

  // Case-sensitive comparisons are strcmp's; CompareNoCase folds ASCII letters only.
  EXPECT_TRUE(CString("Intro") != "intro");
  EXPECT_LT(CString("Intro").Compare("intro"), 0);
  EXPECT_EQ(CString("Intro").CompareNoCase("INTRO"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE("b" > CString("a"));
  EXPECT_TRUE(CString("a") <= "a");

  name.Empty();
  EXPECT_TRUE(name.IsEmpty());
}

TEST(CString, SubstringsAndSearchesClampToTheString) {
  const CString path = "clips/take.one.avi";
  EXPECT_EQ(path.Mid(6), "take.one.avi");
  EXPECT_EQ(path.Mid(6, 4), "take");
  // The start moves from -3 to 0 but the count stays 5, so this gives five characters, not two.
  EXPECT_EQ(path.Mid(-3, 5), "clips");
  EXPECT_EQ(path.Mid(15, 100), "avi");
  EXPECT_EQ(path.Mid(40), "");
  EXPECT_EQ(path.Left(5), "clips");
  EXPECT_EQ(path.Left(-1), "");
  EXPECT_EQ(path.Right(3), "avi");
  EXPECT_EQ(path.Right(99), path);
  EXPECT_EQ(path.Find('.'), 10);
  EXPECT_EQ(path.ReverseFind('.'), 14);
  EXPECT_EQ(path.Find("one"), 11);
  EXPECT_EQ(path.Find('#'), -1);
  EXPECT_EQ(path.Find("two"), -1);
  EXPECT_EQ(path.ReverseFind('#'), -1);
  EXPECT_EQ(path[0], 'c');
  EXPECT_EQ(path.GetAt(17), 'i');
}

TEST(CString, ChangesCaseTrimsAndSetsCharacters) {
  CString s = " \t Mix.AVI \r\n";
  s.TrimLeft();
  EXPECT_EQ(s, "Mix.AVI \r\n");
  s.TrimRight();
  EXPECT_EQ(s, "Mix.AVI");
  s.MakeUpper();
  EXPECT_EQ(s, "MIX.AVI");
  s.MakeLower();
  EXPECT_EQ(s, "mix.avi");
  s.SetAt(0, 'f');
  EXPECT_EQ(s, "fix.avi");
  CString blank = "   ";
  blank.TrimRight();
  EXPECT_TRUE(blank.IsEmpty());
}

TEST(CString, BufferAccessSetsTheLength) {
  CString s = "abc";
  char* p = s.GetBuffer(10);
  EXPECT_STREQ(p, "abc");
  std::strcpy(p, "0123456789");
  s.ReleaseBuffer();
  EXPECT_EQ(s, "0123456789");
  EXPECT_EQ(s.GetLength(), 10);

  // Asking for 0 does not shorten the text; the zero written at index 4 does, once ReleaseBuffer()
  // measures up to it.
  p = s.GetBuffer(0);
  p[4] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, "0123");

  p = s.GetBuffer(8);
  std::memcpy(p, "wxyz\0\0\0\0", 8);
  // An explicit length wins over the terminator: four letters were written, two are kept.
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "wx");

  // The length is fixed at once, so the copy needs neither a terminator nor ReleaseBuffer().
  p = s.GetBufferSetLength(5);
  std::memcpy(p, "hello", 5);
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(s, "hello");
  s.GetBufferSetLength(1);
  EXPECT_EQ(s, "h");
}

TEST(CString, FormatHasNoLengthLimit) {
  CString s = "old";
  s.Format("<%ld : %ld>", static_cast<LONG>(-2), static_cast<LONG>(15));
  EXPECT_EQ(s, "<-2 : 15>");
  std::string longText(5000, 'q');
  s.Format("[%s]", longText.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
  EXPECT_EQ(s.Right(2), "q]");
}

TEST(CStringDeathTest, IndexOutsideTheStringStops) {
  CString s = "ab";
  // With length 2 the valid indices are 0 and 1; even the terminator's place is refused.
  EXPECT_DEATH(s.GetAt(2), "index out of range");
  EXPECT_DEATH(s.SetAt(-1, 'x'), "index out of range");
}

}  // namespace
