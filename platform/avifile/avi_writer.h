// The writer of RIFF AVI files: header, movie data, idx1, and past the RIFF limit OpenDML
// 'AVIX' chunks with standard and super indexes (internal).
#pragma once

#include <vector>

#include "platform/avifile/avi_parse.h"
#include "platform/avifile/file_io.h"
#include "platform/avifile/format.h"

namespace kv::avi {

// What the header says of one stream.
struct WriterStream {
  const AVISTREAMINFO* info;
  const Bytes* format;
};

class AviWriter {
 public:
  explicit AviWriter(FileIo& io);

  bool Started() const { return started_; }
  // Lays out the header for these streams and opens the movie data; called before the first chunk.
  HRESULT Begin(const std::vector<WriterStream>& streams);
  // Appends one chunk of `samples` samples of stream n; *dataOffset gets where its data lies.
  HRESULT Append(size_t n, FOURCC ckid, const void* data, uint32_t size, int64_t samples, bool key,
                 uint64_t* dataOffset);
  // Closes the movie data, writes the indexes and the final header.
  HRESULT Finish(const std::vector<WriterStream>& streams);

 private:
  struct Entry {
    uint64_t offset;  // of the data
    uint32_t size;
    bool key;
  };
  struct PerStream {
    FOURCC ckid = 0;
    std::vector<Entry> segment;  // this RIFF chunk's entries, for its standard index
    int64_t segmentSamples = 0;
    int64_t samplesInFirst = 0;
    struct Super {
      uint64_t offset;
      uint32_t size, duration;
    };
    std::vector<Super> supers;
  };
  struct Idx1Entry {
    FOURCC ckid;
    uint32_t flags, offset, size;
  };

  Bytes BuildHeader(const std::vector<WriterStream>& streams) const;
  HRESULT NewSegment();
  HRESULT CloseSegment(bool writeIdx1);
  bool Patch32(uint64_t at, uint64_t value);

  FileIo& io_;
  bool started_ = false;
  bool odml_ = false;
  uint64_t headerBytes_ = 0;
  uint64_t riffPos_ = 0, moviPos_ = 0, pos_ = 0;
  std::vector<PerStream> per_;
  std::vector<Idx1Entry> idx1_;
  size_t lastStream_ = SIZE_MAX;
  size_t switches_ = 0;
  uint64_t totalBytes_ = 0;
};

}  // namespace kv::avi
