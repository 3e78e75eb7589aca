// A file opened by path for positional reads and writes (internal).
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/hresult.h"

namespace kv::avi {

class FileIo {
 public:
  enum Mode { kRead, kReadWrite, kCreate };
  // AVIERR_FILEOPEN when the file cannot be opened (or is not a regular file).
  static HRESULT Open(const std::string& path, Mode mode, std::shared_ptr<FileIo>& out);
  ~FileIo();
  FileIo(const FileIo&) = delete;
  FileIo& operator=(const FileIo&) = delete;

  uint64_t Size() const { return size_; }
  bool Writable() const { return writable_; }
  // Exactly n bytes at offset; false on an error or a short read.
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const;
  // Every byte of the pieces at offset; false on an error or a full disk.
  bool WriteAt(uint64_t offset, const iovec* pieces, int count);
  bool WriteAt(uint64_t offset, const void* data, size_t n);
  bool Truncate(uint64_t size);

  // From now on a write that goes on where the last one ended may wait in memory: the file gets
  // the bytes in runs that end on boundaries of kRun bytes (page-cache friendly, few calls). Reads
  // see waiting bytes; a write elsewhere that touches them writes them first.
  void CombineAppends();
  // Writes what waits. False when that, or an earlier combined write, did not reach the file;
  // every later write then fails too, as bytes already taken are lost.
  bool Flush();

  static constexpr uint64_t kRun = 1 << 18;

 private:
  FileIo() = default;
  bool WriteRaw(uint64_t offset, const iovec* pieces, int count);
  bool ReadRaw(uint64_t offset, char* p, size_t n) const;
  bool Append(const iovec* pieces, int count, size_t n);

  int fd_ = -1;
  uint64_t size_ = 0;
  bool writable_ = false;
  bool combine_ = false;
  bool lost_ = false;
  std::vector<char> pending_;  // taken, not yet written: the bytes at pendingAt_
  uint64_t pendingAt_ = 0;
};

}  // namespace kv::avi
