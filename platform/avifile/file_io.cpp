/*
 * Reads and writes a regular file at given offsets, and can gather appended bytes into larger
 * writes that end on multiples of kRun. After CombineAppends, a write that starts where the
 * waiting bytes end goes to Append, which keeps the unfinished run in pending_; other writes go to
 * WriteRaw, after a Flush if they overlap waiting bytes. ReadAt lays pending_ over the file's
 * contents, so waiting bytes are already visible. Once writing waiting bytes fails, lost_ makes
 * later writes and flushes fail too.
 */
#include "platform/avifile/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  // st was filled in before the truncation.
  if (mode == kCreate) st.st_size = 0;
  std::shared_ptr<FileIo> f(new FileIo);
  f->fd_ = fd;
  f->size_ = static_cast<uint64_t>(st.st_size);
  f->writable_ = mode != kRead;
  out = std::move(f);
  return S_OK;
}

FileIo::~FileIo() {
  // A failure cannot be reported from here; a caller that needs to know must call Flush first.
  Flush();
  if (fd_ >= 0) ::close(fd_);
}

bool FileIo::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  auto* p = static_cast<char*>(buffer);
  const uint64_t pendingEnd = pendingAt_ + pending_.size();
  if (pending_.empty() || offset + n <= pendingAt_ || offset >= pendingEnd) return ReadRaw(offset, p, n);
  // A read may have three parts. With 100 to 149 waiting, 70 bytes from 90 take 10 from the file,
  // 50 from memory and 10 from the file at 150.
  if (offset < pendingAt_) {
    const auto k = static_cast<size_t>(pendingAt_ - offset);
    if (!ReadRaw(offset, p, k)) return false;
    p += k;
    offset += k;
    n -= k;
  }
  const size_t k = std::min<uint64_t>(n, pendingEnd - offset);
  std::memcpy(p, pending_.data() + (offset - pendingAt_), k);
  return n == k || ReadRaw(offset + k, p + k, n - k);
}

bool FileIo::ReadRaw(uint64_t offset, char* p, size_t n) const {
  while (n > 0) {
    ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Reaching the end of the file early counts as failure, so true means all n bytes were read.
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

bool FileIo::WriteAt(uint64_t offset, const iovec* pieces, int count) {
  if (!writable_ || lost_) return false;
  if (combine_) {
    size_t n = 0;
    for (int i = 0; i < count; ++i) n += pieces[i].iov_len;
    const uint64_t pendingEnd = pendingAt_ + pending_.size();
    if (offset == pendingEnd) return Append(pieces, count, n);
    // Overlapped waiting bytes must reach the file first, or a later flush would overwrite the
    // newer data.
    if (offset < pendingEnd && offset + n > pendingAt_ && !Flush()) return false;
  }
  return WriteRaw(offset, pieces, count);
}

// The pieces go on where the waiting bytes end: what reaches a run's end is written with them in
// one call, the rest waits (less than one run).
bool FileIo::Append(const iovec* pieces, int count, size_t n) {
  // `cut` is the last run boundary at or before the new end. If kRun were 100, with 230 to 279
  // waiting and 50 bytes added, end is 330 and cut 300: 20 new bytes go out with the waiting ones
  // and 30 stay.
  const uint64_t at = pendingAt_ + pending_.size(), end = at + n, cut = end / kRun * kRun;
  if (cut <= pendingAt_) {
    if (pending_.capacity() < kRun) pending_.reserve(kRun);
    for (int i = 0; i < count; ++i) {
      const auto* b = static_cast<const char*>(pieces[i].iov_base);
      pending_.insert(pending_.end(), b, b + pieces[i].iov_len);
    }
    // size_ counts waiting bytes as part of the file.
    if (end > size_) size_ = end;
    return true;
  }
  std::vector<iovec> out;
  out.reserve(static_cast<size_t>(count) + 1);
  if (!pending_.empty()) out.push_back({pending_.data(), pending_.size()});
  // The waiting bytes stop short of the next run boundary, so cut lies beyond at and this cannot
  // go negative.
  auto now = static_cast<size_t>(cut - at);
  int i = 0;
  size_t partial = 0;
  for (; i < count && now > 0; ++i) {
    const size_t take = std::min(now, pieces[i].iov_len);
    out.push_back({pieces[i].iov_base, take});
    now -= take;
    if (take < pieces[i].iov_len) {
      // Leaves i at the piece that was split; a piece used up exactly moves i on and keeps partial
      // at 0.
      partial = take;
      break;
    }
  }
  if (!WriteRaw(pendingAt_, out.data(), static_cast<int>(out.size()))) {
    lost_ = true;
    return false;
  }
  pending_.clear();
  for (int j = i; j < count; ++j) {
    const auto* b = static_cast<const char*>(pieces[j].iov_base);
    pending_.insert(pending_.end(), b + (j == i ? partial : 0), b + pieces[j].iov_len);
  }
  pendingAt_ = cut;
  if (end > size_) size_ = end;
  return true;
}

void FileIo::CombineAppends() {
  if (combine_ || !writable_) return;
  combine_ = true;
  // The first run starts at the current end, aligned or not; the first cut brings later runs onto
  // boundaries.
  pendingAt_ = size_;
}

bool FileIo::Flush() {
  if (lost_) return false;
  if (pending_.empty()) return true;
  iovec piece{pending_.data(), pending_.size()};
  if (!WriteRaw(pendingAt_, &piece, 1)) {
    lost_ = true;
    return false;
  }
  pendingAt_ += pending_.size();
  // The swap frees the buffer's memory, whereas clear in Append keeps it for the next run.
  std::vector<char>().swap(pending_);
  return true;
}

bool FileIo::WriteRaw(uint64_t offset, const iovec* pieces, int count) {
  std::vector<iovec> left(pieces, pieces + count);
  size_t first = 0;
  while (first < left.size()) {
    ssize_t put =
        ::pwritev(fd_, left.data() + first, static_cast<int>(left.size() - first), static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    offset += static_cast<uint64_t>(put);
    if (offset > size_) size_ = offset;
    // Handles a short write: with pieces of 10 and 20 bytes and 15 written, the first is dropped
    // and the second resumes at its byte 5 with 15 left.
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
  // Waiting bytes are written before the cut; left in memory, they could be written afterwards and
  // lengthen the file again.
  if (!writable_ || !Flush() || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
  size_ = size;
  if (combine_) pendingAt_ = size;
  return true;
}

}  // namespace kv::avi
