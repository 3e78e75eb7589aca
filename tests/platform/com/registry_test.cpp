/*
 * Exercises the registry calls on keys, values and enumeration, their failure codes, and the
 * merging of .reg files from the program directory. The registry is state shared by the whole
 * process, so the fixture resets it around each test. Query and Children turn the buffer-based
 * calls into strings and lists that can be compared directly. The merge test depends on order:
 * files and program directory must be in place before the first query, which triggers the merge.
 */
#include "platform/com/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/com_seam.h"
#include "platform/testsupport/module_seam.h"
#include "tests/platform/com/temp_dir.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { kv::test::ResetRegistry(); }
  void TearDown() override { kv::test::ResetRegistry(); }

  static std::string Query(HKEY key, const char* sub) {
    char buf[MAX_REGVALUE + 1];
    // Goes in as the buffer's size and comes back as the value's length. The "<missing>" result
    // keeps an absent key apart from one whose value is empty.
    LONG cb = sizeof buf;
    if (RegQueryValue(key, sub, buf, &cb) != ERROR_SUCCESS) return "<missing>";
    return buf;
  }
  static std::vector<std::string> Children(HKEY key) {
    std::vector<std::string> names;
    char name[MAX_REGKEY_NAME + 1];
    // Indices run from 0 without gaps, and the first failing call ends the list.
    for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
  }
};

TEST_F(Registry, CreateSetQueryAndEnumerate) {
  HKEY avi = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "AVIFile\\Extensions", &avi), ERROR_SUCCESS);
  // Handles are small numbers that fit in 16 bits, not addresses.
  EXPECT_LT(reinterpret_cast<uintptr_t>(avi), 0x10000u);
  // Setting a value on a subkey that does not exist yet creates it, so WAV needs no RegCreateKey.
  ASSERT_EQ(RegSetValue(avi, "WAV", REG_SZ, "{00020003-0000-0000-C000-000000000046}", 0), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(avi, "AVI", REG_SZ, "{00020000-0000-0000-C000-000000000046}", 0), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(avi, "flm", REG_SZ, "{00028900-0000-0000-C000-000000000046}", 0), ERROR_SUCCESS);
  // Names are compared without regard to case and listed in name order, spelled as first written.
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "avifile\\EXTENSIONS\\wav"), "{00020003-0000-0000-C000-000000000046}");
  EXPECT_EQ(Children(avi), (std::vector<std::string>{"AVI", "flm", "WAV"}));
  // A key without a value reads as empty.
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "AVIFile"), "");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "AVIFile\\Nothing"), "<missing>");

  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "AVIFILE\\extensions\\AVI", &again), ERROR_SUCCESS);
  // A null subkey name means the key behind the handle itself.
  EXPECT_EQ(Query(again, nullptr), "{00020000-0000-0000-C000-000000000046}");
  EXPECT_EQ(Children(again), std::vector<std::string>{});
  char name[8];
  // Three children occupy indices 0 to 2, so 3 is the first past the end.
  EXPECT_EQ(RegEnumKey(avi, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(avi), ERROR_SUCCESS);
}

TEST_F(Registry, FailuresLeaveBuffersAndHandlesAlone) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Missing\\Key", &key), ERROR_BADKEY);
  EXPECT_EQ(key, nullptr);
  // Empty components, whether in the middle, at the front or at the end, and control characters
  // make a name invalid.
  for (const char* bad : {"a\\\\b", "\\a", "a\\", "tab\there"}) {
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, bad, &key), ERROR_BADKEY) << bad;
  }
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, std::string(MAX_REGKEY_NAME + 1, 'k').c_str(), &key), ERROR_BADKEY);

  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Long", REG_SZ, "0123456789", 0), ERROR_SUCCESS);
  char small[5] = "xxxx";
  LONG cb = sizeof small;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Long", small, &cb), ERROR_MORE_DATA);
  // The size needed is reported even on failure: ten characters and the terminating zero.
  EXPECT_EQ(cb, 11);
  EXPECT_STREQ(small, "xxxx");  // a value that does not fit is never cut short
  cb = 0;
  // Without a buffer the call only asks for the size, so it succeeds although cb is 0.
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Long", nullptr, &cb), ERROR_SUCCESS);
  EXPECT_EQ(cb, 11);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Long", 4 /* REG_DWORD */, "x", 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Huge", REG_SZ, std::string(MAX_REGVALUE + 1, 'v').c_str(), 0),
            ERROR_INVALID_PARAMETER);

  // Closed and made-up handles fail without harm.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Closed", &key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // RegCloseKey takes the handle by value, so key still holds the old number, which must now be
  // refused.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValue(key, nullptr, REG_SZ, "x", 1), ERROR_INVALID_HANDLE);
  cb = sizeof small;
  EXPECT_EQ(RegQueryValue(reinterpret_cast<HKEY>(uintptr_t{0x7777}), nullptr, small, &cb), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegEnumKey(nullptr, 0, small, sizeof small), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, FirstUseMergesTheProgramDirectoryInNameOrder) {
  kv::test::TempDir dir;
  dir.Write("a.reg", "REGEDIT\nHKEY_CLASSES_ROOT\\.flm = FilmStrip\nHKEY_CLASSES_ROOT\\Order = a\n");
  // Sorting ignores case: by byte value "B.REG" would come before "a.reg" and Order would end as
  // "a". The upper-case extension counts too.
  dir.Write("B.REG", "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Order]\n@=\"b\"\n");
  // The section line is well formed, but the bad string after it discards the whole file, so not
  // even the key appears.
  dir.Write("broken.reg", "REGEDIT4\n[HKEY_CLASSES_ROOT\\Broken]\n@=\"unterminated\n");
  dir.Write("notes.txt", "REGEDIT\nHKEY_CLASSES_ROOT\\Text = no\n");
  kv::test::ScopedProgramDirectory program(dir.path());
  // Has to follow ScopedProgramDirectory, because the next query merges whatever directory is set
  // by then.
  kv::test::ResetRegistry(/*mergeOnFirstUse=*/true);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".flm"), "FilmStrip");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Order"), "b");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Broken"), "<missing>");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Text"), "<missing>");
  // The merge runs once; later changes of the directory need an explicit merge.
  dir.Write("c.reg", "REGEDIT\nHKEY_CLASSES_ROOT\\Late = yes\n");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Late"), "<missing>");
  EXPECT_EQ(RegMergeProgramDirectory(), ERROR_BADDB);  // broken.reg still fails; the others apply
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Late"), "yes");
  EXPECT_EQ(RegMergeFile((dir / "missing.reg").c_str()), ERROR_CANTOPEN);
  // A merge asked for before the first use is not undone by the first use's merge.
  kv::test::ResetRegistry(/*mergeOnFirstUse=*/true);
  kv::test::TempDir other;
  // The program directory still holds B.REG, which sets Order to "b". If the pending first-use
  // merge ran after this file instead of before it, the query would return "b".
  ASSERT_EQ(RegMergeFile(other.Write("mine.reg", "REGEDIT\nHKEY_CLASSES_ROOT\\Order = mine\n").c_str()), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Order"), "mine");
  // A directory given as the file fails in the same way as a missing file.
  EXPECT_EQ(RegMergeFile(dir.path().c_str()), ERROR_CANTOPEN);
}

}  // namespace
