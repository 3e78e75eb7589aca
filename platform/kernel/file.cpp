// Paths, OpenFile and the _l* file calls.
#include "platform/kernel/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr int kERANGE = 34;

// Copies s into buf of `size` characters; an s that does not fit gives "" and false.
bool put(char* buf, size_t size, std::string_view s) {
  // A null buffer counts as success, since the caller did not ask for that part. A buffer of size
  // 0 is never written and succeeds only for empty text.
  if (!buf || size == 0) return s.empty() || !buf;
  // The extra one is the terminator: a buffer of 4 takes "abc" but not "abcd".
  if (s.size() + 1 > size) {
    buf[0] = 0;
    return false;
  }
  memcpy(buf, s.data(), s.size());
  buf[s.size()] = 0;
  return true;
}

// Turns errno into the DOS code stored in nErrCode; an errno without a case of its own becomes 31.
WORD dosError(int e) {
  switch (e) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return 5;
    case EEXIST:
      return 80;
    default:
      return 31;
  }
}

// Only the low two bits choose the access, so sharing and action bits may stay in mode; the value
// 3 falls to read-only.
int accessFlags(int mode) {
  switch (mode & 3) {
    case OF_WRITE:
      return O_WRONLY;
    case OF_READWRITE:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

// Opens a file (never a directory) with O_CLOEXEC; -1 with errno on failure.
int openFile(const char* path, int flags, mode_t mode = 0666) {
  int fd;
  // A signal can interrupt open before it finishes, which is no failure of the file, so the call
  // is repeated.
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // A read-only open of a directory succeeds, so the type is checked afterwards, on the descriptor
  // itself rather than by a second look at the path.
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Only puts the current directory in front: "." and ".." parts and links stay as given. If getcwd
// fails, the name comes back relative.
std::string absolute(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return name;
  std::string dir = cwd;
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace

namespace kv {

// The dot is looked for after the last '/', so "a.d/file" has no extension. "/a/b.tar.gz" gives
// "/a/", "b.tar" and ".gz"; ".profile" gives an empty fname and the ext ".profile". The three
// parts joined give the path again.
PathParts SplitPath(const std::string& path) {
  PathParts parts;
  size_t slash = path.rfind('/');
  std::string rest = path;
  if (slash != std::string::npos) {
    parts.dir = path.substr(0, slash + 1);
    rest = path.substr(slash + 1);
  }
  size_t dot = rest.rfind('.');
  if (dot == std::string::npos) {
    parts.fname = rest;
  } else {
    parts.fname = rest.substr(0, dot);
    parts.ext = rest.substr(dot);
  }
  return parts;
}

std::string MakePath(const std::string& dir, const std::string& fname, const std::string& ext) {
  std::string path = dir;
  // An empty dir gets no '/', which would turn a relative name into one at the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += fname;
  if (!ext.empty()) {
    if (ext[0] != '.') path += '.';
    path += ext;
  }
  return path;
}

std::string FileNamePart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// stat follows links, so a link and its target are the same file. If either path cannot be
// examined, the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kv

int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                 size_t fnameSize, char* ext, size_t extSize) {
  kv::PathParts p = kv::SplitPath(path ? path : "");
  bool ok = put(drive, driveSize, "");
  // put stands before "&& ok" so that it runs even after an earlier part failed; each buffer given
  // is filled or emptied.
  ok = put(dir, dirSize, p.dir) && ok;
  ok = put(fname, fnameSize, p.fname) && ok;
  ok = put(ext, extSize, p.ext) && ok;
  return ok ? 0 : kERANGE;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  _splitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT);
}

int _makepath_s(char* path, size_t size, const char* drive, const char* dir, const char* fname, const char* ext) {
  std::string p = kv::MakePath(dir ? dir : "", fname ? fname : "", ext ? ext : "");
  return put(path, size, p) ? 0 : kERANGE;
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  _makepath_s(path, _MAX_PATH, drive, dir, fname, ext);
}

HFILE OpenFile(LPCSTR name, LPOFSTRUCT of, UINT style) {
  OFSTRUCT scratch;
  // With a local record the steps below need no null checks; the error code is then lost to the
  // caller.
  if (!of) of = &scratch;
  // With OF_REOPEN the name argument is ignored and the path is taken from the record. It is
  // copied here because szPathName is overwritten below, and strnlen keeps the read inside the
  // array when it holds no terminator.
  std::string given = (style & OF_REOPEN) ? std::string(of->szPathName, strnlen(of->szPathName, sizeof of->szPathName))
                                          : std::string(name ? name : "");
  // The path array alone is larger than a BYTE can count, so 255 is stored.
  of->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT) > 255 ? 255 : sizeof(OFSTRUCT));
  of->fFixedDisk = 1;
  of->nErrCode = 0;
  of->reserved1 = of->reserved2 = 0;
  if (given.empty()) {
    of->nErrCode = 2;
    of->szPathName[0] = 0;
    return HFILE_ERROR;
  }
  std::string full = absolute(given);
  if (!put(of->szPathName, sizeof of->szPathName, full)) {
    of->nErrCode = 3;
    return HFILE_ERROR;
  }
  // OF_PARSE is tested before OF_DELETE, so with both set nothing is deleted.
  if (style & OF_PARSE) return 0;
  if (style & OF_DELETE) {
    if (unlink(full.c_str()) != 0) {
      of->nErrCode = dosError(errno);
      return HFILE_ERROR;
    }
    return 0;
  }
  int flags = accessFlags(static_cast<int>(style));
  if (style & OF_CREATE) {
    // Replaces the flags chosen above: OF_CREATE with OF_READ opens for reading and writing, and
    // an existing file is emptied.
    flags = ((style & 3) == OF_WRITE ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC;
  }
  int fd = openFile(full.c_str(), flags);
  if (fd < 0) {
    of->nErrCode = dosError(errno);
    struct stat st {};
    // ENOENT stands for a missing file as well as a missing folder; looking at the folder tells
    // code 2 from code 3. errno is compared before stat can change it.
    if (errno == ENOENT && stat(kv::FolderPart(full).c_str(), &st) != 0) of->nErrCode = 3;  // no such folder
    return HFILE_ERROR;
  }
  // The number returned is then a closed descriptor: it tells only that the open succeeded and
  // must not be read from or closed again.
  if (style & OF_EXIST) close(fd);
  return fd;
}

HFILE _lopen(LPCSTR path, int mode) {
  if (!path) return HFILE_ERROR;
  int fd = openFile(path, accessFlags(mode));
  return fd < 0 ? HFILE_ERROR : fd;
}

HFILE _lcreat(LPCSTR path, int attrib) {
  if (!path) return HFILE_ERROR;
  // Bit 0 of attrib makes a new file read-only for later opens; the descriptor returned here can
  // still write. The mode has no effect on a file that exists already.
  int fd = openFile(path, O_RDWR | O_CREAT | O_TRUNC, (attrib & 1) ? 0444 : 0666);
  return fd < 0 ? HFILE_ERROR : fd;
}

LONG _hread(HFILE h, void* buf, LONG n) {
  if (h < 0 || n < 0 || (!buf && n > 0)) return HFILE_ERROR;
  LONG done = 0;
  // One read may deliver less than asked, as pipes do, so reading goes on until n bytes or the end
  // of the file. A result below n therefore means the end was reached.
  while (done < n) {
    ssize_t r = read(h, static_cast<char*>(buf) + done, static_cast<size_t>(n - done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return HFILE_ERROR;
    if (r == 0) break;
    done += static_cast<LONG>(r);
  }
  return done;
}

LONG _hwrite(HFILE h, const void* buf, LONG n) {
  if (h < 0 || n < 0 || (!buf && n > 0)) return HFILE_ERROR;
  LONG done = 0;
  while (done < n) {
    ssize_t r = write(h, static_cast<const char*>(buf) + done, static_cast<size_t>(n - done));
    if (r < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure; going on would repeat it without progress.
    if (r <= 0) return HFILE_ERROR;
    done += static_cast<LONG>(r);
  }
  return done;
}

UINT _lread(HFILE h, void* buf, UINT n) {
  // A larger count would turn negative as a LONG.
  if (n > 0x7FFFFFFFu) return static_cast<UINT>(HFILE_ERROR);
  return static_cast<UINT>(_hread(h, buf, static_cast<LONG>(n)));
}

UINT _lwrite(HFILE h, const void* buf, UINT n) {
  if (n > 0x7FFFFFFFu) return static_cast<UINT>(HFILE_ERROR);
  return static_cast<UINT>(_hwrite(h, buf, static_cast<LONG>(n)));
}

LONG _llseek(HFILE h, LONG offset, int origin) {
  if (h < 0 || origin < 0 || origin > 2) return HFILE_ERROR;
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = lseek(h, offset, whence[origin]);
  // A position beyond 0x7FFFFFFF cannot be returned in a LONG.
  if (pos < 0 || pos > 0x7FFFFFFF) return HFILE_ERROR;
  return static_cast<LONG>(pos);
}

HFILE _lclose(HFILE h) {
  if (h < 0) return HFILE_ERROR;
  return close(h) == 0 ? 0 : HFILE_ERROR;
}

void hmemcpy(void* dst, const void* src, LONG n) {
  if (n > 0 && dst && src) memmove(dst, src, static_cast<size_t>(n));
}
