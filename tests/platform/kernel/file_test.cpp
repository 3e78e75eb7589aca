/*
 * Exercises path splitting and joining, then the handle-based file calls, against real files in a
 * TestDir. The path tests work on strings alone. The file tests run as one sequence, where each
 * step relies on what the earlier ones left on disk and in the OFSTRUCT, so their order matters.
 */
#include "platform/kernel/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/platform/kernel/test_dir.h"

namespace {

namespace fs = std::filesystem;
using kvtest::TestDir;

TEST(SplitPath, Parts) {
  struct Case {
    const char* path;
    const char* dir;
    const char* fname;
    const char* ext;
  } cases[] = {
      {"/video/clips/shot12.avi", "/video/clips/", "shot12", ".avi"},
      {"shot.avi", "", "shot", ".avi"},
      {"/a.b/noext", "/a.b/", "noext", ""},
      {"/v/my.clip.avi", "/v/", "my.clip", ".avi"},
      {"/v/", "/v/", "", ""},
      {"/v/.hidden", "/v/", "", ".hidden"},
      {"", "", "", ""},
  };
  // Each path is split and joined again, and the result must equal the input, both through the C
  // calls and through the kv functions. Only the last dot starts the extension: "/v/my.clip.avi"
  // gives "my.clip" and ".avi", while "/v/.hidden" gives an empty name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
    char joined[_MAX_PATH];
    _makepath(joined, drive, dir, fname, ext);
    EXPECT_STREQ(joined, c.path);
    kv::PathParts p = kv::SplitPath(c.path);
    EXPECT_EQ(kv::MakePath(p.dir, p.fname, p.ext), c.path);
  }
  char path[_MAX_PATH];
  _makepath(path, nullptr, "/v", "a", "avi");  // separator and dot are added
  EXPECT_STREQ(path, "/v/a.avi");
  EXPECT_EQ(kv::FileNamePart("/v/a.avi"), "a.avi");
  EXPECT_EQ(kv::FolderPart("/v/a.avi"), "/v/");
  EXPECT_EQ(kv::FolderPart("a.avi"), "");
}

TEST(SplitPath, NeverOverflowsTheCallersBuffers) {
  std::string longName = "/dir/" + std::string(300, 'n') + ".avi";
  char dir[16], fname[16], ext[8];
  // Filled beforehand so that the empty name checked below must come from the call and not from
  // the buffer's earlier contents.
  memset(fname, 'x', sizeof fname);
  // The 300-character name cannot fit in 16 bytes, so the call returns 34, yet the folder and
  // extension that do fit are still delivered.
  EXPECT_EQ(_splitpath_s(longName.c_str(), nullptr, 0, dir, sizeof dir, fname, sizeof fname, ext, sizeof ext), 34);
  EXPECT_STREQ(dir, "/dir/");
  EXPECT_STREQ(fname, "");  // refused, not cut
  EXPECT_STREQ(ext, ".avi");
  char small[8];
  EXPECT_EQ(_makepath_s(small, sizeof small, nullptr, "/dir/", "name", ".avi"), 34);
  EXPECT_STREQ(small, "");
  // "/d/n.a" needs 7 bytes with its terminator and fits in 8; "/dir/name.avi" above needs 14.
  EXPECT_EQ(_makepath_s(small, sizeof small, nullptr, "/d/", "n", ".a"), 0);
  EXPECT_STREQ(small, "/d/n.a");
}

TEST(OpenFile, Modes) {
  TestDir dir;
  std::string path = dir / "clip.avi";
  OFSTRUCT of;
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 2);
  // The error code tells a missing file in an existing folder (2) from a missing folder (3).
  EXPECT_EQ(OpenFile((dir / "no/such").c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 3);

  HFILE h = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, path.c_str());
  EXPECT_EQ(_lwrite(h, "hello world", 11), 11u);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(_lclose(h), HFILE_ERROR);

  EXPECT_GE(OpenFile(path.c_str(), &of, OF_EXIST), 0);
  // Reopening takes no name: the path comes from the OFSTRUCT that the earlier calls filled, so
  // the same record must be passed on.
  h = OpenFile(nullptr, &of, OF_REOPEN | OF_READWRITE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_llseek(h, 6, 0), 6);
  char buf[16] = {};
  // Only 5 of the 16 bytes asked for remain after offset 6. The zeroed buffer supplies the
  // terminator for the string compare.
  EXPECT_EQ(_lread(h, buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  // The last argument picks the origin: 0 is the start, 1 the current position, 2 the end. In this
  // 11-byte file, 5 back from the end is 6; origin 3 is refused.
  EXPECT_EQ(_llseek(h, -5, 2), 6);
  EXPECT_EQ(_lwrite(h, "WORLD", 5), 5u);
  EXPECT_EQ(_llseek(h, 0, 1), 11);
  EXPECT_EQ(_llseek(h, 0, 3), HFILE_ERROR);
  _lclose(h);
  EXPECT_EQ(dir.Read("clip.avi"), "hello WORLD");

  // A directory is no file.
  EXPECT_EQ(OpenFile(dir.path().c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(_lopen(dir.path().c_str(), OF_READ), HFILE_ERROR);

  // Parse gives the full path of a relative name without touching the file.
  std::string old = fs::current_path();
  // The working directory belongs to the whole process, so it is put back below. The checks in
  // between are EXPECTs, which let the test run on to that step.
  fs::current_path(dir.path());
  EXPECT_EQ(OpenFile("new.avi", &of, OF_PARSE), 0);
  EXPECT_EQ(std::string(of.szPathName), fs::current_path().string() + "/new.avi");
  EXPECT_FALSE(fs::exists(dir / "new.avi"));
  fs::current_path(old);

  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_DELETE), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_DELETE), HFILE_ERROR);
}

TEST(LFiles, CreateReadWrite) {
  TestDir dir;
  std::string path = dir / "data.bin";
  HFILE h = _lcreat(path.c_str(), 0);
  ASSERT_NE(h, HFILE_ERROR);
  std::string big(200000, 'z');  // more than 64 KB in one call
  EXPECT_EQ(_hwrite(h, big.data(), static_cast<LONG>(big.size())), static_cast<LONG>(big.size()));
  _lclose(h);
  h = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  std::string back(big.size(), 0);
  EXPECT_EQ(_hread(h, back.data(), static_cast<LONG>(back.size())), static_cast<LONG>(big.size()));
  EXPECT_EQ(back, big);
  // At the end of the file a read returns 0, which is distinct from the error value.
  EXPECT_EQ(_lread(h, back.data(), 10), 0u);
  EXPECT_EQ(_lwrite(h, "x", 1), static_cast<UINT>(HFILE_ERROR));  // opened for reading
  _lclose(h);
  EXPECT_EQ(_lopen((dir / "missing").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lread(-1, back.data(), 1), static_cast<UINT>(HFILE_ERROR));

  char overlap[] = "abcdef";
  // Source and target overlap by three bytes. A plain forward byte copy would smear the first
  // letter into "aaaaaf".
  hmemcpy(overlap + 1, overlap, 4);
  EXPECT_STREQ(overlap, "aabcdf");
  EXPECT_TRUE(kv::SameFile(path, dir.path() + "/./data.bin"));
  EXPECT_FALSE(kv::SameFile(path, dir / "missing"));
}

}  // namespace
