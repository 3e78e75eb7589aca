// The temporary file set of a save: its names in the target's folder, the digits it chooses, one
// result replacing the target, numbered pieces renamed in number order, and clean-up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/CMTempFileSet.h"
#include "tests/engine/saving/save_support.h"

using namespace savetest;

namespace {

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string Piece(int set, long n, const std::string& ext) {
  char buf[64];
  snprintf(buf, sizeof buf, "~KV%02d_%03ld", set, n);
  return buf + ext;
}

TEST(TempFileSet, BeginMakesThePrivateTemporaryFileInTheTargetsFolder) {
  TempFolder dir;
  CMTempFileSet set;
  const std::string temp(set.Begin((dir / "SHOT12.BMP").c_str()));
  EXPECT_EQ(temp, dir / "~KV00_000.BMP");
  EXPECT_TRUE(set.IsActive());
  EXPECT_EQ(PermissionBits(temp), 0600u);  // made exclusively, readable by its owner only
  EXPECT_TRUE(ReadBytes(temp).empty());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"~KV00_000.BMP"});
}

TEST(TempFileSet, BeginTakesTheFirstDigitsNoFileUses) {
  TempFolder dir;
  // Leftovers of interrupted saves, in either naming and either case; another extension does not count.
  for (const char* name : {"~KV00000.BMP", "~kv01_000.bmp", "~KV01_001.bmp", "~KV02_000.AVI"})
    WriteBytes(dir / name, Text(name));
  const std::vector<std::string> before = dir.Names();
  {
    CMTempFileSet set;
    EXPECT_EQ(std::string(set.Begin((dir / "SHOT12.BMP").c_str())), dir / "~KV02_000.BMP");
    EXPECT_TRUE(set.Discard());
  }
  EXPECT_EQ(dir.Names(), before);  // leftovers are never this set's to remove
  for (const char* name : {"~KV00000.BMP", "~kv01_000.bmp", "~KV01_001.bmp", "~KV02_000.AVI"})
    EXPECT_EQ(ReadBytes(dir / name), Text(name));
}

TEST(TempFileSet, BeginFailsWhenEveryPairOfDigitsIsTakenOrTheFolderIsMissing) {
  TempFolder dir;
  for (int set = 0; set < 100; set++) WriteBytes(dir / Piece(set, 0, ".avi"), {});
  CMTempFileSet set;
  EXPECT_TRUE(set.Begin((dir / "clip.avi").c_str()).IsEmpty());
  EXPECT_FALSE(set.IsActive());
  EXPECT_EQ(dir.Names().size(), 100u);
  EXPECT_TRUE(set.Begin((dir / "missing/clip.avi").c_str()).IsEmpty());
  EXPECT_TRUE(set.Begin(nullptr).IsEmpty());
  EXPECT_FALSE(set.Commit());
}

// One result replaces the target in one rename and takes the permission bits of the file it
// replaces, or those the umask gives a new file.
TEST(TempFileSet, CommitReplacesTheTargetKeepingWhoMayReadIt) {
  struct Case {
    const char* what;
    bool exists;
    mode_t targetBits;
    mode_t mask;
    mode_t expected;
  };
  const Case cases[] = {
      {"existing, group-readable", true, 0640, 022, 0640},
      {"existing, private", true, 0600, 0, 0600},
      {"existing, world-writable", true, 0666, 077, 0666},
      {"new, umask 027", false, 0, 027, 0640},
      {"new, umask 077", false, 0, 077, 0600},
      {"new, umask 022", false, 0, 022, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const std::string target = dir / "clip.avi";
    if (c.exists) {
      WriteBytes(target, Text("old contents"));
      chmod(target.c_str(), c.targetBits);
    }
    ScopedUmask mask(c.mask);
    CMTempFileSet set;
    const std::string temp(set.Begin(target.c_str()));
    ASSERT_FALSE(temp.empty());
    WriteBytes(temp, Text("new contents"));
    ASSERT_TRUE(set.Commit());
    EXPECT_FALSE(set.IsActive());
    EXPECT_EQ(std::string(set.GetFinalPath()), target);
    EXPECT_EQ(ReadBytes(target), Text("new contents"));
    EXPECT_EQ(PermissionBits(target), c.expected);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip.avi"});
  }
}

// The pieces of a handler that writes one file per frame become numbered names made from the
// target, in piece-number order, whatever order the files were made in.
TEST(TempFileSet, CommitRenamesPiecesInNumberOrder) {
  struct Case {
    const char* target;
    long pieces;
    const char* base;
    long start;
    const char* ext;
  };
  const Case cases[] = {
      {"SHOT12.BMP", 3, "SHOT", 12, ".BMP"},
      {"SCENE.BMP", 2, "SCENE", 0, ".BMP"},
      {"TAKE0105.BMP", 2, "TAKE0", 105, ".BMP"},
      {"LONGNAME.BMP", 2, "LONGNAME", 0, ".BMP"},  // the whole base is kept
      {"123.tif", 2, "", 123, ".tif"},
      {"F998.BMP", 3, "F", 998, ".BMP"},  // F998, F999, F1000
      {"frames", 2, "frames", 0, ""},
      // 1,002 pieces from 12: SHOT012 to SHOT999, then SHOT1000 to SHOT1013; piece 1000 comes after 999.
      {"SHOT12.BMP", 1002, "SHOT", 12, ".BMP"},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " with " + std::to_string(c.pieces) + " pieces");
    TempFolder dir;
    CMTempFileSet set;
    const std::string temp(set.Begin((dir / c.target).c_str()));
    ASSERT_EQ(temp, dir / Piece(0, 0, c.ext));
    std::vector<long> order(static_cast<size_t>(c.pieces));
    for (long i = 0; i < c.pieces; i++) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (long n : order) WriteBytes(dir / Piece(0, n, c.ext), Text("frame " + std::to_string(n)));
    ASSERT_TRUE(set.Commit());
    auto name = [&](long i) {
      char digits[32];
      snprintf(digits, sizeof digits, "%03ld", c.start + i);
      return std::string(c.base) + digits + c.ext;
    };
    EXPECT_EQ(std::string(set.GetFinalPath()), dir / name(0));
    for (long i = 0; i < c.pieces; i++) ASSERT_EQ(ReadBytes(dir / name(i)), Text("frame " + std::to_string(i))) << i;
    EXPECT_TRUE(dir.TempNames().empty());
    EXPECT_EQ(dir.Names().size(), static_cast<size_t>(c.pieces));
  }
}

TEST(TempFileSet, FilesOfOtherSetsAreNeitherRenamedNorRemoved) {
  TempFolder dir;
  // An interrupted save of set 00 left two pieces.
  WriteBytes(dir / "~KV00_000.BMP", Text("old 0"));
  WriteBytes(dir / "~KV00_001.BMP", Text("old 1"));
  CMTempFileSet set;
  const std::string temp(set.Begin((dir / "SHOT12.BMP").c_str()));
  ASSERT_EQ(temp, dir / "~KV01_000.BMP");
  WriteBytes(temp, Text("new 0"));
  WriteBytes(dir / "~KV01_001.BMP", Text("new 1"));
  ASSERT_TRUE(set.Commit());
  EXPECT_EQ(ReadBytes(dir / "SHOT012.BMP"), Text("new 0"));
  EXPECT_EQ(ReadBytes(dir / "SHOT013.BMP"), Text("new 1"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"SHOT012.BMP", "SHOT013.BMP", "~KV00_000.BMP", "~KV00_001.BMP"}));
  EXPECT_EQ(ReadBytes(dir / "~KV00_000.BMP"), Text("old 0"));
}

TEST(TempFileSet, DiscardAndTheDestructorRemoveTheSetsFiles) {
  TempFolder dir;
  {
    CMTempFileSet set;
    const std::string temp(set.Begin((dir / "SHOT.BMP").c_str()));
    WriteBytes(dir / "~KV00_001.BMP", {});
    WriteBytes(dir / "~KV00_1000.BMP", {});
    EXPECT_TRUE(set.Discard());
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_FALSE(set.Discard());  // inactive
    EXPECT_FALSE(set.Commit());
  }
  {
    CMTempFileSet set;
    const std::string temp(set.Begin((dir / "SHOT.BMP").c_str()));
    unlink(temp.c_str());
    EXPECT_FALSE(set.Discard());  // nothing left to remove
  }
  {
    CMTempFileSet set;
    WriteBytes(std::string(set.Begin((dir / "SHOT.BMP").c_str())), Text("partial"));
  }
  EXPECT_TRUE(dir.Names().empty());
}

// A replace that fails keeps the set active, so that what is left of it is still removed.
TEST(TempFileSet, AFailedReplaceIsReportedAndLeavesTheTargetAlone) {
  TempFolder dir;
  {
    std::filesystem::create_directory(dir / "clip.avi");
    WriteBytes(dir / "clip.avi/inside", Text("x"));
    CMTempFileSet set;
    WriteBytes(std::string(set.Begin((dir / "clip.avi").c_str())), Text("saved"));
    EXPECT_FALSE(set.Commit());
    EXPECT_TRUE(set.IsActive());
    EXPECT_EQ(ReadBytes(dir / "clip.avi/inside"), Text("x"));
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip.avi"});
  {
    // The second piece's name is taken by a folder: the first piece is in place, the rest is removed.
    std::filesystem::create_directory(dir / "SHOT013.BMP");
    WriteBytes(dir / "SHOT013.BMP/inside", Text("x"));
    CMTempFileSet set;
    WriteBytes(std::string(set.Begin((dir / "SHOT12.BMP").c_str())), Text("0"));
    for (long n : {1, 2}) WriteBytes(dir / Piece(0, n, ".BMP"), Text(std::to_string(n)));
    EXPECT_FALSE(set.Commit());
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"SHOT012.BMP", "SHOT013.BMP", "clip.avi"}));
}

}  // namespace
