/*
 * Checks DOS wildcard matching on bare strings, then directory searches over a small folder of
 * prepared files. The searches go through a find_t record: _dos_findfirst fills it with the first
 * hit and _dos_findnext moves it on until a non-zero result marks the end. The attribute argument
 * widens what is found beyond normal files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/kernel/file.h"
#include "tests/platform/kernel/test_dir.h"

namespace {

namespace fs = std::filesystem;
using kvtest::TestDir;

// Case is ignored and a star may run across dots: "*.c" matches "a.b.c" with the star taking
// "a.b", while "*.b" fails because ".c" is left over. "*.*" also accepts names that have no dot at
// all.
TEST(DosMatch, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.afx", "gain.afx", true},
      {"*.afx", "GAIN.AFX", true},
      {"*.AFX", "gain.afx", true},
      {"*.afx", "gain.afx.bak", false},
      {"*.afx", "gainafx", false},
      {"*.afx", ".afx", true},
      {"~str*.avi", "~str0001.tmp", false},
      {"~str*.avi", "~STR0001.AVI", true},
      {"~str*.avi", "~str.avi", true},
      {"~str*.avi", "str0001.avi", false},
      {"~KV00*.avi", "~KV00000.avi", true},
      {"~KV00*.avi", "~KV00001.avi", true},
      {"~KV00*.avi", "~KV01000.avi", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", "x.", true},
      {"*", "a.b", true},
      {"*", "plain", true},
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"ab?", "ab", true},  // '?' at the end of a part may match nothing
      {"ab?.t?", "ab.t", true},
      {"ab?.t?t", "ab.tt", false},  // a '?' inside a part needs its character
      {"ab??.txt", "ab.txt", true},
      {"ab??.txt", "abcde.txt", false},
      {"?.*", "a.txt", true},
      {"?.*", ".txt", true},
      {"*.", "name", true},  // an empty extension part matches names without a dot
      {"*.", "name.ext", false},
      {"img*.bmp", "IMG0001.BMP", true},
      {"img*1.bmp", "img0001.bmp", true},
      {"img*1.bmp", "img0002.bmp", false},
      {"*a*b*", "xaybz", true},
      {"*a*b*", "xbya", false},
      {"a*", "a.b.c", true},
      {"*.b", "a.b.c", false},
      {"*.c", "a.b.c", true},
      {"*.b.c", "a.b.c", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kv::DosMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
  }
}

// Gives each test its own folder holding normal files in mixed case, a hidden file, a subdirectory
// and a symlink whose target does not exist. The last three match "*.afx" by name, so they show
// what the attributes let through.
class FindTest : public ::testing::Test {
 protected:
  FindTest() {
    // Each file's content is its own name, which is why "c.afx" is later expected to have size 5.
    for (const char* n : {"b.afx", "A.AFX", "c.afx", "readme.txt", "~str0001.avi", ".hidden.afx"}) dir_.Write(n, n);
    fs::create_directory(dir_ / "sub.afx");
    fs::create_symlink(dir_ / "missing", dir_ / "dangling.afx");
  }
  // Collects the names of a whole search in the order they are delivered. A search that finds
  // nothing fails at the first call and yields an empty list.
  std::vector<std::string> Find(const std::string& pattern, unsigned attrib = _A_NORMAL) {
    std::vector<std::string> names;
    find_t f;
    for (unsigned r = _dos_findfirst(pattern.c_str(), attrib, &f); r == 0; r = _dos_findnext(&f))
      names.push_back(f.name);
    return names;
  }
  TestDir dir_;
};

TEST_F(FindTest, FindsNormalFilesSorted) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Find(dir_ / "*.afx"), (V{"A.AFX", "b.afx", "c.afx"}));
  // _A_SUBDIR adds directories to the normal files instead of selecting directories alone. The
  // dangling link stays out of the results in either case.
  EXPECT_EQ(Find(dir_ / "*.AFX", _A_SUBDIR), (V{"A.AFX", "b.afx", "c.afx", "sub.afx"}));
  EXPECT_EQ(Find(dir_ / "*.afx", _A_HIDDEN), (V{".hidden.afx", "A.AFX", "b.afx", "c.afx"}));
  EXPECT_EQ(Find(dir_ / "~str*.avi"), (V{"~str0001.avi"}));
  EXPECT_EQ(Find(dir_ / "*.wav"), V{});
  EXPECT_EQ(Find(dir_ / "missing/*.afx"), V{});
  // Five remain of the eight entries: the hidden file, the subdirectory and the dangling link are
  // left out.
  EXPECT_EQ(kv::FindFiles(dir_.path(), "*.*").size(), 5u);
}

TEST_F(FindTest, RecordFieldsAndEnd) {
  ASSERT_EQ(chmod((dir_ / "c.afx").c_str(), 0444), 0);
  find_t f;
  ASSERT_EQ(_dos_findfirst((dir_ / "c.afx").c_str(), _A_NORMAL, &f), 0u);
  EXPECT_STREQ(f.name, "c.afx");
  EXPECT_EQ(f.size, 5u);
  // Root can write to a file whatever its mode bits say, so the read-only flag is checked only for
  // other users.
  if (geteuid() != 0) {
    EXPECT_EQ(f.attrib & _A_RDONLY, _A_RDONLY);
  }
  EXPECT_EQ(f.attrib & _A_SUBDIR, 0);
  // The date is this year's, in DOS form.
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // A DOS date keeps the years since 1980 in its top seven bits, while tm_year counts from 1900.
  // For 2024 both sides are 124 - 80 = 44.
  EXPECT_EQ(f.wr_date >> 9, local.tm_year - 80);
  EXPECT_NE(_dos_findnext(&f), 0u);
  // Asked again after the end, the search must go on reporting the end.
  EXPECT_NE(_dos_findnext(&f), 0u);

  // Results come sorted, so three steps past "A.AFX" lead to "sub.afx".
  ASSERT_EQ(_dos_findfirst((dir_ / "*.afx").c_str(), _A_SUBDIR, &f), 0u);
  ASSERT_EQ(_dos_findnext(&f), 0u);
  ASSERT_EQ(_dos_findnext(&f), 0u);
  ASSERT_EQ(_dos_findnext(&f), 0u);
  EXPECT_STREQ(f.name, "sub.afx");
  EXPECT_EQ(f.attrib & _A_SUBDIR, _A_SUBDIR);
  EXPECT_NE(_dos_findnext(&f), 0u);

  // A search given up half-way can be closed; findnext then ends.
  ASSERT_EQ(_dos_findfirst((dir_ / "*.afx").c_str(), _A_NORMAL, &f), 0u);
  EXPECT_EQ(_dos_findclose(&f), 0u);
  EXPECT_NE(_dos_findnext(&f), 0u);
  // Many abandoned searches never break a new one.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(_dos_findfirst((dir_ / "*.afx").c_str(), _A_NORMAL, &f), 0u);
  find_t g;
  // A separate record must still walk all three files after the 200 searches left open above.
  ASSERT_EQ(_dos_findfirst((dir_ / "*.afx").c_str(), _A_NORMAL, &g), 0u);
  EXPECT_EQ(_dos_findnext(&g), 0u);
  EXPECT_EQ(_dos_findnext(&g), 0u);
  EXPECT_NE(_dos_findnext(&g), 0u);
  // A zeroed record that no _dos_findfirst has filled must report the end as well.
  find_t zero{};
  EXPECT_NE(_dos_findnext(&zero), 0u);
}

TEST_F(FindTest, SearchesTheCurrentDirectoryWithoutAFolder) {
  std::string old = fs::current_path();
  fs::current_path(dir_.path());
  find_t f;
  // With no folder in the pattern the search uses the working directory, which is restored
  // afterwards for the tests that follow.
  EXPECT_EQ(_dos_findfirst("*.TXT", _A_NORMAL, &f), 0u);
  EXPECT_STREQ(f.name, "readme.txt");
  fs::current_path(old);
}

}  // namespace
