// A file opened by path for positional reads and writes (internal).
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <memory>
#include <string>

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

 private:
  FileIo() = default;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool writable_ = false;
};

}  // namespace kv::avi
