/*
 * Reads and edits INI-style settings files, found in a per-user folder unless the name is an
 * absolute path. A lookup resolves the path, reads the whole file, parses it into a document and
 * copies the answer into the caller's buffer, so nothing is cached between calls. A write does the
 * same read and parse, edits the document, serializes it and swaps the file in whole. One mutex
 * covers the file access of reads and the full read-edit-replace cycle of writes; a second guards
 * the folder override. The WIN.INI functions forward to the private-profile ones.
 */
#include "platform/kernel/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/kernel/hooks.h"
#include "platform/kernel/ini.h"

namespace {

constexpr size_t kMaxProfileBytes = 16u << 20;  // a larger file reads in part and is never rewritten

struct ProfileState {
  std::mutex mutex;
  std::optional<std::string> windowsDirectory;  // the test seam's folder
};

// Allocated once and never deleted, so calls made from static destructors at exit still find a
// live mutex.
ProfileState& state() {
  static ProfileState* s = new ProfileState;  // lives until exit
  return *s;
}

// The view points into the caller's string and must not outlive it. Null gives an empty view, so
// callers that treat null specially test the raw pointer.
std::string_view trimmed(const char* s) {
  std::string_view v = s ? s : "";
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

struct FileText {
  bool exists = false;
  bool complete = true;  // false when the file was larger than the cap
  std::string text;
};

// A path that can't be opened, or isn't a regular file, comes back with exists false and empty
// text, which then parses as an empty document.
FileText readFile(const std::string& path) {
  FileText r;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return r;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return r;
  }
  r.exists = true;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // A file of exactly the cap stays complete: room is then 0, but the next read returns 0 and
    // ends the loop first. One byte more makes n exceed room and clears complete.
    size_t room = kMaxProfileBytes - r.text.size();
    if (static_cast<size_t>(n) > room) {
      r.text.append(chunk, room);
      r.complete = false;
      break;
    }
    r.text.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return r;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates missing parents first by recursion: for "/a/b/c" with only "/a" present, it makes
// "/a/b", then "/a/b/c". The slash > 0 test ends the recursion at the root. EEXIST counts as
// success because another process may create the folder between stat and mkdir.
bool makeDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Replaces `path` with `text` through a temporary file in the same folder, keeping the old file's
// permission bits (a new file gets those the umask gives).
bool replaceFile(std::string path, const std::string& text) {
  char resolved[PATH_MAX];
  struct stat lst {};
  // rename would replace a symbolic link itself, so a link is resolved first and its target gets
  // the new text.
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && realpath(path.c_str(), resolved)) path = resolved;
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

  struct stat old {};
  bool existed = stat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return false;

  std::random_device rd;
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[16];
    snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
    temp = dir + "/.~" + base + "." + suffix;
    // O_EXCL refuses a name that is already taken, and the loop then draws another suffix; any
    // other error gives up at once.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = true;
  if (existed) ok = fchmod(fd, old.st_mode & 07777) == 0;
  // The data is flushed before the rename, so the old file stays in place until the new one is
  // fully written.
  ok = ok && writeAll(fd, text) && fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even when an earlier
  // step failed.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// KV_HOME is used as it stands, while the other sources get a "kv" subfolder. A relative
// XDG_CONFIG_HOME is ignored, and the password database is asked only when HOME is unset or empty.
std::string defaultWindowsDirectory() {
  const char* home = getenv("KV_HOME");
  if (home && *home) return home;
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/kv";
  const char* h = getenv("HOME");
  std::string user = h && *h ? h : "";
  if (user.empty()) {
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) user = pw->pw_dir;
  }
  if (user.empty()) user = "/tmp";
  return user + "/.config/kv";
}

std::string stripSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Copies a list of names, each followed by a NUL, with one more NUL at the end; cut to the buffer
// as the platform does.
int copyList(const std::vector<std::string>& names, char* buf, int size) {
  if (names.empty()) {
    buf[0] = 0;
    if (size >= 2) buf[1] = 0;
    return 0;
  }
  std::string all;
  for (const std::string& n : names) {
    if (!n.c_str()[0]) continue;  // an empty name would end the list
    all.append(n.c_str());        // a name stops at an embedded NUL
    all.push_back('\0');
  }
  if (all.size() + 1 <= static_cast<size_t>(size)) {
    memcpy(buf, all.data(), all.size());
    buf[all.size()] = 0;
    return static_cast<int>(all.size());
  }
  if (size < 2) {
    buf[0] = 0;
    return 0;
  }
  // Truncation keeps size - 2 bytes and ends with two NULs. For "a" and "bc" the full list needs 6
  // bytes; with size 5 the buffer gets "a", NUL, "b", NUL, NUL and the result is 3.
  memcpy(buf, all.data(), static_cast<size_t>(size - 2));
  buf[size - 2] = 0;
  buf[size - 1] = 0;
  return size - 2;
}

int copyValue(std::string_view value, char* buf, int size) {
  // find gives npos when there is no NUL, and min turns that into the full length. With size 4,
  // "hello" is stored as "hel" and 3 is returned.
  size_t n = std::min(value.find('\0'), value.size());  // a value stops at an embedded NUL
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  if (n) memcpy(buf, value.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

const char* profileName(LPCSTR file) { return file && *file ? file : "WIN.INI"; }

}  // namespace

namespace kv {

std::string WindowsDirectory() {
  {
    std::lock_guard lock(state().mutex);
    if (state().windowsDirectory) return *state().windowsDirectory;
  }
  // Without an override the environment is consulted on each call, so a changed variable takes
  // effect at once.
  return stripSlashes(defaultWindowsDirectory());
}

std::string ProfilePath(const std::string& file) {
  if (!file.empty() && file.front() == '/') return file;
  return WindowsDirectory() + "/" + file;
}

namespace hooks {
void SetWindowsDirectory(std::optional<std::string> dir) {
  std::lock_guard lock(state().mutex);
  state().windowsDirectory = dir ? std::optional<std::string>(stripSlashes(*dir)) : std::nullopt;
}
}  // namespace hooks

}  // namespace kv

namespace {
// Held by writers from the read to the rename, so two threads changing different keys of one file
// don't lose each other's edit.
std::mutex& fileMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size, LPCSTR file) {
  if (!buf || size <= 0) return 0;
  FileText text;
  {
    std::lock_guard lock(fileMutex());
    text = readFile(kv::ProfilePath(profileName(file)));
  }
  kv::ini::Document doc = kv::ini::Document::Parse(text.text);
  // A null section lists the section names whatever key holds; a null key lists the keys of the
  // section.
  if (!section) return copyList(doc.Sections(), buf, size);
  std::string_view s = trimmed(section);
  if (!key) return copyList(doc.Keys(s), buf, size);
  if (std::optional<std::string> v = doc.Get(s, trimmed(key))) return copyValue(*v, buf, size);
  // The default loses its trailing blanks but keeps leading ones; a null default gives an empty
  // string.
  std::string_view d = def ? std::string_view(def) : std::string_view();
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
  return copyValue(d, buf, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  if (!section || !key) return static_cast<UINT>(def);
  FileText text;
  {
    std::lock_guard lock(fileMutex());
    text = readFile(kv::ProfilePath(profileName(file)));
  }
  kv::ini::Document doc = kv::ini::Document::Parse(text.text);
  std::optional<std::string> v = doc.Get(trimmed(section), trimmed(key));
  if (!v) return static_cast<UINT>(def);
  // Parsing stops at the first non-digit: "12ab" gives 12, and "-5" gives 0 rather than the
  // default, which serves only a missing entry.
  UINT n = 0;
  for (char c : *v) {
    if (c < '0' || c > '9') break;
    n = n * 10u + static_cast<UINT>(c - '0');  // wraps like the platform's 32-bit arithmetic
  }
  return n;
}

// A null key deletes the section and a null value deletes the key. Names are checked after
// trimming, so a blank one is refused; a line break in a name or value would spill into further
// lines of the file.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return FALSE;
  std::string_view s = trimmed(section);
  std::string_view k = trimmed(key);
  if (s.empty() || hasLineBreak(s) || s.find(']') != std::string_view::npos) return FALSE;
  if (key) {
    if (k.empty() || hasLineBreak(k) || k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';')
      return FALSE;
  }
  if (value && hasLineBreak(value)) return FALSE;

  const char* name = profileName(file);
  std::string path = kv::ProfilePath(name);
  std::lock_guard lock(fileMutex());
  FileText text = readFile(path);
  if (!text.complete) return FALSE;  // never cut a file we could not read whole
  kv::ini::Document doc = kv::ini::Document::Parse(text.text);
  if (!key) {
    doc.DeleteSection(s);
  } else if (!value) {
    doc.DeleteKey(s, k);
  } else {
    doc.Set(s, k, value);
  }
  std::string out = doc.Serialize();
  // Unchanged text counts as success without touching the file.
  if (text.exists && out == text.text) return TRUE;
  if (!text.exists && (!key || !value)) return TRUE;  // nothing to delete
  // Only the settings folder is created on demand; for an absolute path the folder must exist
  // already, or the replacement fails.
  if (name[0] != '/' && !makeDirectories(kv::WindowsDirectory())) return FALSE;
  return replaceFile(path, out) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size) {
  return GetPrivateProfileString(section, key, def, buf, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetPrivateProfileInt(section, key, def, "WIN.INI"); }

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}

UINT GetWindowsDirectory(LPSTR buf, UINT size) {
  std::string dir = kv::WindowsDirectory();
  // A null or short buffer is left untouched and the result is the size needed with the NUL;
  // success returns the length without it. "/home/u/.config/kv" gives 19 and 18.
  if (!buf || size < dir.size() + 1) return static_cast<UINT>(dir.size() + 1);
  memcpy(buf, dir.c_str(), dir.size() + 1);
  return static_cast<UINT>(dir.size());
}
