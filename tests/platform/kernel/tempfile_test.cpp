#include "platform/kernel/tempfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/kernel/file.h"
#include "tests/platform/kernel/test_dir.h"

namespace {

namespace fs = std::filesystem;
using kvtest::TestDir;

TEST(TempFile, PrivateDirectoryAndExclusiveFiles) {
  std::string dir = kv::TempDirectory();
  ASSERT_FALSE(dir.empty());
  struct stat st {};
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(fs::path(dir).filename().string().rfind("kv-" + std::to_string(getpid()) + "-", 0), 0u);

  char a[144], b[144];
  UINT na = GetTempFileName(GetTempDrive(0), "str", 0, a);
  UINT nb = GetTempFileName(0, "strange", 0, b);  // the prefix keeps three characters
  ASSERT_NE(na, 0u);
  ASSERT_NE(nb, 0u);
  EXPECT_NE(na, nb);
  EXPECT_EQ(kv::FolderPart(a), dir + "/");
  EXPECT_TRUE(kv::DosMatch("~str*.tmp", kv::FileNamePart(a))) << a;
  EXPECT_TRUE(kv::DosMatch("~str*.tmp", kv::FileNamePart(b))) << b;
  EXPECT_NE(std::string(a), std::string(b));
  ASSERT_EQ(stat(a, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A name that exists already is never handed out again, even after it was deleted and remade.
  remove(a);
  int fd = open((kv::FolderPart(a) + "~afx0003.tmp").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
  close(fd);
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    char c[144];
    ASSERT_NE(GetTempFileName(0, "afx", 0, c), 0u);
    EXPECT_TRUE(names.insert(c).second);
    EXPECT_NE(kv::FileNamePart(c), "~afx0003.tmp");
  }

  // A given number names a file without creating it.
  char given[144];
  EXPECT_EQ(GetTempFileName(0, "KV", 0x1A2B, given), 0x1A2Bu);
  EXPECT_EQ(kv::FileNamePart(given), "~KV1A2B.tmp");
  EXPECT_FALSE(fs::exists(given));

  std::string wav = kv::CreateTempFile("afx", ".wav");
  EXPECT_TRUE(kv::DosMatch("~afx*.wav", kv::FileNamePart(wav))) << wav;
  EXPECT_TRUE(fs::is_regular_file(wav));
  EXPECT_EQ(kv::CreateTempFile("a/b", ".wav"), "");
  EXPECT_EQ(GetTempFileName(0, "a/", 0, given), 0u);
}

// In a child process with its own $TMPDIR: reports its private directory, then ends normally.
pid_t runChild(const std::string& tmpdir, int outFd, bool leaveViaExit) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("TMPDIR", tmpdir.c_str(), 1);
  char name[144];
  if (GetTempFileName(0, "str", 0, name) == 0) _exit(3);
  std::string dir = kv::TempDirectory();
  if (write(outFd, dir.c_str(), dir.size()) != static_cast<ssize_t>(dir.size())) _exit(4);
  close(outFd);
  if (leaveViaExit) exit(0);
  _exit(0);  // as a crash would: no clean-up
}

std::string childDirectory(const std::string& tmpdir, bool leaveViaExit) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = runChild(tmpdir, fds[1], leaveViaExit);
  close(fds[1]);
  char buf[4096];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

TEST(TempFile, ExitRemovesOnlyTheOwnDirectory) {
  TestDir base;
  fs::create_directory(base / "kv-1-other");  // not of the instance form: never touched
  std::string dir = childDirectory(base.path(), true);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(kv::FolderPart(dir), base.path() + "/");
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(fs::exists(base / "kv-1-other"));
  // The parent's own directory is untouched by the child's exit.
  EXPECT_TRUE(fs::is_directory(kv::TempDirectory()));
}

TEST(TempFile, StartUpReclaimsDirectoriesOfEndedInstances) {
  TestDir base;
  // A crashed child leaves its directory behind.
  std::string crashed = childDirectory(base.path(), false);
  ASSERT_TRUE(fs::is_directory(crashed));
  // An instance that cannot exist, one that runs (this process), and one whose lock is held.
  fs::create_directories(base / "kv-2147483646-AbCdEf/inner");
  std::ofstream(base / "kv-2147483646-AbCdEf/inner/~str0001.avi") << "x";
  fs::create_directory(base / "kv-" + std::to_string(getpid()) + "-zzzzzz");
  fs::create_directory(base / "kv-2147483645-locked");
  int lock = open((base / "kv-2147483645-locked/.lock").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  // Someone else's link is never followed.
  TestDir victim;
  victim.Write("keep", "keep");
  fs::create_directory_symlink(victim.path(), base / "kv-2147483644-linked");

  std::string fresh = childDirectory(base.path(), true);
  EXPECT_FALSE(fresh.empty());
  EXPECT_FALSE(fs::exists(crashed));
  EXPECT_FALSE(fs::exists(base / "kv-2147483646-AbCdEf"));
  EXPECT_TRUE(fs::exists(base / "kv-" + std::to_string(getpid()) + "-zzzzzz"));
  EXPECT_TRUE(fs::exists(base / "kv-2147483645-locked"));
  EXPECT_TRUE(fs::exists(victim / "keep"));
  close(lock);
}

}  // namespace
