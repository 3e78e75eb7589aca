// Where each sample of a file stream lies: its chunks, their sizes and key-frame flags (internal).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/windef.h"

namespace kv::avi {

// Positions count samples from 0; samples past 0x7FFFFFFF are never indexed.
inline constexpr int64_t kMaxSamples = 0x7FFFFFFF;

struct ChunkRef {
  uint64_t offset;  // of the data, after the chunk header
  uint32_t size;
  bool key;
};

class SampleIndex {
 public:
  // sampleSize 0: every chunk is one sample; otherwise a chunk holds size / sampleSize samples.
  explicit SampleIndex(uint32_t sampleSize = 0) : sampleSize_(sampleSize) {}

  // False when the stream would pass kMaxSamples.
  bool Add(uint64_t offset, uint32_t size, bool key);
  int64_t Length() const { return length_; }
  uint32_t SampleSize() const { return sampleSize_; }
  size_t ChunkCount() const { return chunks_.size(); }
  const ChunkRef& Chunk(size_t i) const { return chunks_[i]; }
  uint32_t MaxChunkSize() const { return maxChunk_; }

  // The chunk that holds sample s (0 <= s < Length()) and the first sample of that chunk.
  size_t ChunkOf(int64_t s, int64_t& chunkFirst) const;
  bool IsKey(int64_t s) const;
  // The nearest key sample at or before s, at or after s; -1 when there is none.
  int64_t PrevKey(int64_t s) const;
  int64_t NextKey(int64_t s) const;
  // The nearest sample with data (a zero-size chunk repeats the frame before it).
  int64_t PrevNonEmpty(int64_t s) const;
  int64_t NextNonEmpty(int64_t s) const;

 private:
  uint32_t sampleSize_;
  std::vector<ChunkRef> chunks_;
  std::vector<int64_t> first_;  // fixed-size samples: the first sample of each chunk
  std::vector<int64_t> keys_;   // variable-size samples that are key frames, when not all are
  bool allKeys_ = true;
  int64_t length_ = 0;
  uint32_t maxChunk_ = 0;
};

}  // namespace kv::avi
