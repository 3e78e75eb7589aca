#include "platform/kernel/tempfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kPlatformBuffer = 144;  // the buffer the platform's GetTempFileName fills
constexpr const char* kLockName = ".lock";

struct TempState {
  std::mutex mutex;
  pid_t owner = 0;   // the process that made the directory (a forked child makes its own)
  std::string base;  // $TMPDIR
  std::string name;  // kv-<pid>-XXXXXX
  int lockFd = -1;
  UINT counter = 0;
};

TempState& state() {
  static TempState* s = new TempState;  // lives until exit; the exit handler uses it
  return *s;
}

// Removes a folder and everything below it without following links.
void removeTree(int parentFd, const char* name) {
  int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    unlinkat(parentFd, name, 0);
    return;
  }
  if (DIR* d = fdopendir(fd)) {
    while (dirent* e = readdir(d)) {
      if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
      struct stat st {};
      if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        removeTree(fd, e->d_name);
      } else {
        unlinkat(fd, e->d_name, 0);
      }
    }
    closedir(d);
  } else {
    close(fd);
  }
  unlinkat(parentFd, name, AT_REMOVEDIR);
}

// "kv-<pid>-XXXXXX": the pid, or 0 when the name is not of that form.
pid_t ownerPid(const char* name) {
  if (strncmp(name, "kv-", 3) != 0) return 0;
  char* end = nullptr;
  errno = 0;
  long pid = strtol(name + 3, &end, 10);
  if (errno || end == name + 3 || *end != '-' || strlen(end + 1) != 6 || pid <= 0 || pid > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(pid);
}

// Removes the directories of this user's instances that no longer run: the process is gone and
// nobody holds the directory's lock (which also covers processes of another pid namespace).
void reclaim(const std::string& base) {
  int baseFd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) return;
  DIR* d = fdopendir(baseFd);
  if (!d) {
    close(baseFd);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    pid_t pid = ownerPid(e->d_name);
    if (!pid || pid == getpid()) continue;
    struct stat st {};
    if (fstatat(baseFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
      continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
    int dirFd = openat(baseFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) continue;
    int lockFd = openat(dirFd, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool free = true;
    if (lockFd >= 0) {
      free = flock(lockFd, LOCK_EX | LOCK_NB) == 0;
      close(lockFd);
    }
    close(dirFd);
    if (free) stale.push_back(e->d_name);
  }
  for (const std::string& name : stale) removeTree(baseFd, name.c_str());
  closedir(d);
}

void removeAtExit() {
  TempState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.owner != getpid() || s.name.empty()) return;
  int baseFd = open(s.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd >= 0) {
    removeTree(baseFd, s.name.c_str());
    close(baseFd);
  }
  if (s.lockFd >= 0) close(s.lockFd);
  s.lockFd = -1;
  s.name.clear();
}

std::string tempBase() {
  const char* t = getenv("TMPDIR");
  std::string base = (t && *t == '/') ? t : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  struct stat st {};
  if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) base = "/tmp";
  return base;
}

// The directory, made on first use in this process; "" when it cannot be made. Holds s.mutex.
std::string ensureDirectory(TempState& s) {
  if (s.owner == getpid() && !s.name.empty()) return s.base + "/" + s.name;
  static bool handlerSet = false;
  if (s.lockFd >= 0 && s.owner != getpid()) close(s.lockFd);  // the parent's, in a forked child
  s.lockFd = -1;
  s.name.clear();
  s.counter = 0;
  s.base = tempBase();
  reclaim(s.base);
  std::string path = s.base + "/kv-" + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return "";  // mkdtemp makes it with mode 0700
  std::string dir = buf.data();
  s.owner = getpid();
  s.name = dir.substr(s.base.size() + 1);
  s.lockFd = open((dir + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (s.lockFd >= 0) flock(s.lockFd, LOCK_EX | LOCK_NB);
  if (!handlerSet) {
    handlerSet = true;
    atexit(removeAtExit);
  }
  return dir;
}

std::string hexName(const std::string& prefix, UINT n, const std::string& suffix) {
  char digits[16];
  snprintf(digits, sizeof digits, "%04X", n);
  return "~" + prefix + digits + suffix;
}

// Creates "~<prefix><hex><suffix>" exclusively; returns its path and number, or "".
std::pair<std::string, UINT> createUnique(const std::string& prefix, const std::string& suffix) {
  TempState& s = state();
  std::lock_guard lock(s.mutex);
  std::string dir = ensureDirectory(s);
  if (dir.empty()) return {"", 0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    UINT n = ++s.counter;
    if (n == 0) n = ++s.counter;
    std::string path = dir + "/" + hexName(prefix, n, suffix);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      close(fd);
      return {path, n};
    }
    if (errno != EEXIST) return {"", 0};
  }
  return {"", 0};
}

}  // namespace

BYTE GetTempDrive(char) { return 'C'; }

UINT GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR buf) {
  if (!buf) return 0;
  std::string p = prefix ? std::string(prefix).substr(0, 3) : "";
  if (p.find('/') != std::string::npos) return 0;
  std::string path;
  UINT n = unique & 0xFFFF;
  if (n) {
    std::string dir = kv::TempDirectory();
    if (dir.empty()) return 0;
    path = dir + "/" + hexName(p, n, ".tmp");
  } else {
    std::tie(path, n) = createUnique(p, ".tmp");
    if (path.empty()) return 0;
  }
  if (path.size() + 1 > kPlatformBuffer) {
    if (!unique) unlink(path.c_str());
    buf[0] = 0;
    return 0;
  }
  memcpy(buf, path.c_str(), path.size() + 1);
  return n;
}

namespace kv {

std::string TempDirectory() {
  TempState& s = state();
  std::lock_guard lock(s.mutex);
  return ensureDirectory(s);
}

std::string CreateTempFile(const std::string& prefix, const std::string& suffix) {
  if (prefix.find('/') != std::string::npos || suffix.find('/') != std::string::npos) return "";
  return createUnique(prefix, suffix).first;
}

}  // namespace kv
