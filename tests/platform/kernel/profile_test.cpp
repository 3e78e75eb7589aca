/*
 * Tests reading and writing of INI files through the profile calls, in a temporary folder that
 * stands in for the Windows directory. The reading tests share one deliberately untidy sample and
 * check the returned text together with the returned count. The writing tests compare the whole
 * file byte for byte, because an edit must leave unrelated lines alone. The last test checks the
 * parser underneath directly and also writes seed files for fuzzing.
 */
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/kernel/ini.h"
#include "platform/testsupport/profile_seam.h"
#include "tests/platform/kernel/test_dir.h"

namespace {

namespace fs = std::filesystem;
using kvtest::TestDir;

class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() : scope_(dir_.path()) {}
  // Fills the buffer with 'x' first so that a missing terminator would show, and keeps the call's
  // own count in last_ for the test to check. The buffer has at least one byte even when size is
  // 0, while the call still receives the real size.
  std::string Get(const char* section, const char* key, const char* def = "?", int size = 256,
                  const char* file = "KV.INI") {
    std::vector<char> buf(static_cast<size_t>(std::max(size, 1)), 'x');
    int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
    last_ = n;
    return std::string(buf.data(), strnlen(buf.data(), buf.size()));
  }
  // A list result with its NULs shown as '|'.
  std::string List(const char* section, int size = 256) {
    std::vector<char> buf(static_cast<size_t>(size), 'x');
    int n = GetPrivateProfileString(section, nullptr, "?", buf.data(), size, "KV.INI");
    last_ = n;
    std::string s(buf.data(), static_cast<size_t>(size));
    for (char& c : s)
      if (c == 0) c = '|';
    // The list ends at the first pair of NULs, and the 'x' filling behind it is dropped. An empty
    // list therefore shows as "||".
    size_t end = s.find("||");
    return end == std::string::npos ? s : s.substr(0, end + 2);
  }
  TestDir dir_;
  kv::test::ScopedWindowsDirectory scope_;
  int last_ = 0;
};

// Holds the awkward cases together: padding around names and values, matched and unmatched quotes,
// an empty value, a key and a section repeated in another case, and lines with no '=' or no name.
// The CRLF line ends matter to the write test.
const char kSample[] =
    "; settings\r\n"
    "[Settings]\r\n"
    "  Name  =  Some Value  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Number= 42abc\r\n"
    "Negative=-5\r\n"
    "Word=abc\r\n"
    "Empty=\r\n"
    "name=second wins never\r\n"
    "no equals sign\r\n"
    "=no name\r\n"
    "[ capture ]\r\n"
    "Dir=/video\r\n"
    "[SETTINGS]\r\n"
    "Late=ignored\r\n";

TEST_F(ProfileTest, ReadsWithThePlatformsRules) {
  dir_.Write("KV.INI", kSample);
  // Outer blanks are trimmed and one matching pair of quotes is removed, which is how blanks
  // inside quotes survive; a lone opening quote stays. An empty value is a found value and does
  // not give the default. Defaults lose their trailing blanks, and a null default reads as empty.
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    std::string expected;
  } cases[] = {
      {"Settings", "Name", "?", "Some Value"},
      {"settings", "NAME", "?", "Some Value"},
      {"Settings", "Quoted", "?", "  spaced  "},
      {"Settings", "Single", "?", "x"},
      {"Settings", "Half", "?", "\"open"},
      {"Settings", "Empty", "?", ""},
      {"Settings", "Missing", "fallback  ", "fallback"},
      {"Settings", "Missing", nullptr, ""},
      {"Settings", "Late", "?", "?"},  // only the first section of a name counts
      {"Capture", "dir", "?", "/video"},
      {"Missing", "Name", "def", "def"},
      {"Settings", "no equals sign", "?", "?"},
      {" Settings ", " Name ", "?", "Some Value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Get(c.section, c.key, c.def), c.expected);
    EXPECT_EQ(last_, static_cast<int>(c.expected.size()));
  }
  // Leading digits count, so " 42abc" gives 42. A key that is present but negative, empty or not a
  // number gives 0. The default is used only for a missing key, and -1 then comes back as
  // 0xFFFFFFFF because the result is unsigned.
  struct IntCase {
    const char* key;
    int def;
    UINT expected;
  } ints[] = {
      {"Number", 7, 42}, {"Negative", 7, 0}, {"Word", 7, 0},
      {"Empty", 7, 0},   {"Missing", 7, 7},  {"Missing", -1, 0xFFFFFFFFu},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("Settings", c.key, c.def, "KV.INI"), c.expected);
  }
}

TEST_F(ProfileTest, CutsToTheCallersBuffer) {
  dir_.Write("KV.INI", kSample);
  EXPECT_EQ(Get("Settings", "Name", "?", 5), "Some");
  EXPECT_EQ(last_, 4);
  EXPECT_EQ(Get("Settings", "Name", "?", 1), "");
  EXPECT_EQ(last_, 0);
  char keep[4] = "abc";
  // With size 0 there is no room even for a NUL, so the buffer must stay untouched.
  EXPECT_EQ(GetPrivateProfileString("Settings", "Name", "", keep, 0, "KV.INI"), 0);
  EXPECT_STREQ(keep, "abc");
  EXPECT_EQ(Get("Settings", "Missing", "longdefault", 5), "long");
}

TEST_F(ProfileTest, NullKeyListsKeysAndNullSectionListsSections) {
  dir_.Write("KV.INI", kSample);
  EXPECT_EQ(List(nullptr), "Settings|capture||");
  // The count includes the NUL after each name but not the final one: 8 + 1 + 7 + 1 = 17.
  EXPECT_EQ(last_, 17);
  // The repeated "name" is listed once, and lines without '=' or without a name are left out.
  EXPECT_EQ(List("SETTINGS"), "Name|Quoted|Single|Half|Number|Negative|Word|Empty||");
  EXPECT_EQ(List("Capture"), "Dir||");
  EXPECT_EQ(List("Missing", 8), "||");
  EXPECT_EQ(last_, 0);
  // A list that does not fit ends with two NULs, and the result is the size less two.
  EXPECT_EQ(List("Settings", 10), "Name|Quo||");
  // "Name", its NUL and "Quo" make 8, which is 10 less the two closing NULs.
  EXPECT_EQ(last_, 8);
  EXPECT_EQ(List(nullptr, 2), "||");
  EXPECT_EQ(last_, 0);
}

TEST_F(ProfileTest, MissingFileAndWindowsDirectory) {
  EXPECT_EQ(Get("Settings", "Name", "none"), "none");
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Name", 3, "KV.INI"), 3u);
  char buf[1024];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n), dir_.path());
  // When the buffer is too small the result is the size needed, with the NUL included.
  EXPECT_EQ(GetWindowsDirectory(buf, 3), dir_.path().size() + 1);
  // Deleting from a file that does not exist makes no file.
  EXPECT_TRUE(WritePrivateProfileString("Settings", "Name", nullptr, "KV.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Settings", nullptr, nullptr, "KV.INI"));
  EXPECT_FALSE(fs::exists(dir_ / "KV.INI"));
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
  dir_.Write("KV.INI", kSample);
  // Sets a distinctive mode so that the check further down can tell whether rewriting the file
  // keeps its permissions.
  ASSERT_EQ(chmod((dir_ / "KV.INI").c_str(), 0640), 0);
  EXPECT_TRUE(WritePrivateProfileString("settings", "NAME", "New", "KV.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Capture", "Audio", "1", "KV.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Recent File List", "File1", "/a b/c.avi", "KV.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Settings", "Word", nullptr, "KV.INI"));
  // The replaced line keeps the file's spelling "Name", not the caller's "NAME", and loses its
  // padding. A new key goes at the end of its section, and a new section goes at the end of the
  // file after a blank line. Added lines use CRLF like the rest.
  EXPECT_EQ(dir_.Read("KV.INI"),
            "; settings\r\n"
            "[Settings]\r\n"
            "Name=New\r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Single='x'\r\n"
            "Half=\"open\r\n"
            "Number= 42abc\r\n"
            "Negative=-5\r\n"
            "Empty=\r\n"
            "name=second wins never\r\n"
            "no equals sign\r\n"
            "=no name\r\n"
            "[ capture ]\r\n"
            "Dir=/video\r\n"
            "Audio=1\r\n"
            "[SETTINGS]\r\n"
            "Late=ignored\r\n"
            "\r\n"
            "[Recent File List]\r\n"
            "File1=/a b/c.avi\r\n");
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "KV.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file stays behind.
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 1);

  // A NULL key deletes the section, every copy of it.
  EXPECT_TRUE(WritePrivateProfileString("SETTINGS", nullptr, nullptr, "KV.INI"));
  // Both spellings of the section go, each with its lines up to the next header. That includes the
  // blank line before [Recent File List], while the comment above the first header stays.
  EXPECT_EQ(dir_.Read("KV.INI"),
            "; settings\r\n"
            "[ capture ]\r\n"
            "Dir=/video\r\n"
            "Audio=1\r\n"
            "[Recent File List]\r\n"
            "File1=/a b/c.avi\r\n");
}

TEST_F(ProfileTest, FirstWriteMakesTheFolderAndTheFile) {
  std::string home = dir_ / "deeper/kv";
  // Neither "deeper" nor "kv" exists yet, so the first write has to create both levels.
  kv::test::ScopedWindowsDirectory deeper(home);
  EXPECT_TRUE(WritePrivateProfileString("EditWindow", "ShowVideo", "Yes", "KV.INI"));
  EXPECT_TRUE(WriteProfileString("Debug", "REELKIT", "1"));
  // A file made from nothing gets plain LF line ends.
  EXPECT_EQ(TestDir::ReadFile(home + "/KV.INI"), "[EditWindow]\nShowVideo=Yes\n");
  EXPECT_EQ(GetProfileInt("debug", "reelkit", 0), 1u);
  char buf[16];
  EXPECT_EQ(GetProfileString("Debug", "REELKIT", "", buf, sizeof buf), 1);
  // The calls without a file name work on WIN.INI in the same folder.
  EXPECT_EQ(TestDir::ReadFile(home + "/WIN.INI"), "[Debug]\nREELKIT=1\n");
  // An absolute name is used as it is.
  std::string own = dir_ / "own.ini";
  EXPECT_TRUE(WritePrivateProfileString("A", "B", "C", own.c_str()));
  EXPECT_EQ(TestDir::ReadFile(own), "[A]\nB=C\n");
  // Missing folders are created for the Windows directory, but not for an absolute path given by
  // the caller.
  EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", (dir_ / "no/such/folder.ini").c_str()));
}

TEST_F(ProfileTest, RefusesWhatWouldBreakTheFile) {
  dir_.Write("KV.INI", "[A]\nB=C\n");
  // Each case would be read back as something else if written: a ']' ends the header early, '='
  // splits the key, a leading '[' or ';' turns the line into a header or comment, and a line break
  // starts a new line. Empty or null names are refused too.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {nullptr, "B", "x"}, {"", "B", "x"},   {"A]", "B", "x"}, {"A\nB", "B", "x"}, {"A", "B=C", "x"},
      {"A", "", "x"},      {"A", "[B", "x"}, {"A", ";B", "x"}, {"A", "B\r", "x"},  {"A", "B", "x\ny=z"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "KV.INI"));
  }
  EXPECT_EQ(dir_.Read("KV.INI"), "[A]\nB=C\n");
}

TEST_F(ProfileTest, DamagedFileReadsWhatCanBeRead) {
  // The lengths are given explicitly because a literal with a NUL inside would otherwise be cut
  // there: the first piece has 10 bytes, and its first byte is NUL.
  std::string damaged = std::string("\x00\xff\xfe[bin\x01]\n", 10) + "[A]\n" + "Long=" + std::string(100000, 'v') +
                        "\n" + std::string("Bin=\x01\x02\xff\n", 8) + "Dup=first\nDup=second\n" + "[B\n" + "K=v\n" +
                        "[C]\nLast=no newline";
  dir_.Write("KV.INI", damaged);
  // The value is longer than 65535, so this also shows that lengths are not held in 16 bits.
  EXPECT_EQ(Get("A", "Long", "?", 200000).size(), 100000u);
  EXPECT_EQ(Get("A", "Bin"), "\x01\x02\xff");
  EXPECT_EQ(Get("A", "Dup"), "first");
  EXPECT_EQ(Get("B", "K"), "v");  // a header without ']' still names its section
  EXPECT_EQ(Get("C", "Last"), "no newline");
  std::string value = "with" + std::string(1, '\0') + "nul";
  dir_.Write("NUL.INI", "[A]\nK=" + value + "\n");
  // The value ends at its embedded NUL, and the count agrees with the text the caller sees.
  EXPECT_EQ(Get("A", "K", "?", 256, "NUL.INI"), "with");
  EXPECT_EQ(last_, 4);

  // A write changes only its own line, even here.
  EXPECT_TRUE(WritePrivateProfileString("C", "Last", "changed", "KV.INI"));
  // The last line had no line break, and changing its value must not add one.
  std::string expected = damaged.substr(0, damaged.size() - std::string("no newline").size()) + "changed";
  EXPECT_EQ(dir_.Read("KV.INI"), expected);
  EXPECT_TRUE(WritePrivateProfileString("C", "Next", "1", "KV.INI"));
  // Adding a key after that line must first supply the missing break, or the two entries would run
  // together.
  EXPECT_EQ(dir_.Read("KV.INI"), expected + "\nNext=1\n");
}

// Parsing must keep every byte, including mixed line ends, stray carriage returns and an
// unfinished header, because writes rely on it to leave other lines unchanged.
TEST(IniDocument, SerializeGivesBackWhatWasParsed) {
  const char* texts[] = {"", "\n", "[A]", "[A]\r\nk=v", "x\r", "[A]\n\n\nk = v \n;c\n", "a=b\r\n\r\n[", "\r\r\n"};
  for (const char* t : texts) {
    EXPECT_EQ(kv::ini::Document::Parse(t).Serialize(), t);
  }
  // As a side effect the test leaves sample inputs in the fuzzing seed folder.
  const std::string seedDir = std::string(KV_FUZZ_SEED_DIR) + "/ini";
  fs::create_directories(seedDir);
  std::ofstream(seedDir + "/sample", std::ios::binary) << kSample;
  std::ofstream(seedDir + "/small", std::ios::binary) << "[A]\nB=C\n[a]\nb = \"d\"\n;x\nnoeq\n[";
}

}  // namespace
