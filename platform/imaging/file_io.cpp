/*
 * Moves whole files between disk and memory and turns errno values into the library's codes. Both
 * directions hold the descriptor in a small owner that closes it on early returns, and both loop
 * because read and write may transfer less than asked.
 */
#include "platform/imaging/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kv::imaging {
namespace {

// ENOENT means a missing file when reading but a missing directory when creating, since O_CREAT
// would have made the file.
int OpenError(int err, bool creating) {
  switch (err) {
    case ENOENT:
      return creating ? IMG_ERROR_BADPATH : IMG_ERROR_NOTFOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return IMG_ERROR_BADPATH;
    case EACCES:
    case EPERM:
    case EROFS:
      return IMG_ERROR_ACCESS;
    case EMFILE:
    case ENFILE:
      return IMG_ERROR_TOOMANYFILES;
    case ENOMEM:
      return IMG_ERROR_NOMEMORY;
    default:
      return creating ? IMG_ERROR_CREATE : IMG_ERROR_OPEN;
  }
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

int ReadWholeFile(const char* path, Bytes* out) {
  if (!path || !*path) return IMG_ERROR_INVALIDARG;
  // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are read.
  Fd f{::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) return OpenError(errno, false);
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return IMG_ERROR_OPEN;
  if (!S_ISREG(st.st_mode)) return IMG_ERROR_OPEN;
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) return IMG_ERROR_TOOLARGE;
  out->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out->size()) {
    ssize_t n = ::read(f.fd, out->data() + done, out->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return IMG_ERROR_FILEREAD;
    // The file shrank after fstat; the resize below drops the unfilled tail.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out->resize(done);
  return IMG_SUCCESS;
}

int WriteWholeFile(const char* path, const Bytes& data) {
  if (!path || !*path) return IMG_ERROR_INVALIDARG;
  Fd f{::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (f.fd < 0) return OpenError(errno, true);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(f.fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without progress.
    if (n <= 0) return IMG_ERROR_FILEWRITE;
    done += static_cast<size_t>(n);
  }
  // Closed by hand because close can report a late write error; -1 keeps the destructor from
  // closing the descriptor again.
  int fd = f.fd;
  f.fd = -1;
  return ::close(fd) == 0 ? IMG_SUCCESS : IMG_ERROR_FILEWRITE;
}

}  // namespace kv::imaging
