#include "platform/avifile/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/avifile/avifile.h"

namespace kv::avi {

HRESULT FileIo::Open(const std::string& path, Mode mode, std::shared_ptr<FileIo>& out) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case kRead:
      flags |= O_RDONLY;
      break;
    case kReadWrite:
      flags |= O_RDWR;
      break;
    case kCreate:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return AVIERR_FILEOPEN;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return AVIERR_FILEOPEN;
  }
  // Emptied only when there is something to drop: truncating a file (even an empty one) makes
  // some file systems flush it to disk when it is closed, which a temporary file never needs.
  if (mode == kCreate && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return AVIERR_FILEOPEN;
  }
  if (mode == kCreate) st.st_size = 0;
  std::shared_ptr<FileIo> f(new FileIo);
  f->fd_ = fd;
  f->size_ = static_cast<uint64_t>(st.st_size);
  f->writable_ = mode != kRead;
  out = std::move(f);
  return S_OK;
}

FileIo::~FileIo() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileIo::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

bool FileIo::WriteAt(uint64_t offset, const iovec* pieces, int count) {
  if (!writable_) return false;
  std::vector<iovec> left(pieces, pieces + count);
  size_t first = 0;
  while (first < left.size()) {
    ssize_t put =
        ::pwritev(fd_, left.data() + first, static_cast<int>(left.size() - first), static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    offset += static_cast<uint64_t>(put);
    if (offset > size_) size_ = offset;
    auto done = static_cast<size_t>(put);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    if (first < left.size()) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  return true;
}

bool FileIo::WriteAt(uint64_t offset, const void* data, size_t n) {
  iovec piece{const_cast<void*>(data), n};
  return WriteAt(offset, &piece, 1);
}

bool FileIo::Truncate(uint64_t size) {
  if (!writable_ || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
  size_ = size;
  return true;
}

}  // namespace kv::avi
