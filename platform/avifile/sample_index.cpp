/*
 * Builds a table of chunks in the order they are added and answers position queries on it. Streams
 * with a fixed sample size are searched through the first sample of each chunk, while in the
 * others the sample number is the chunk number. Key frames get a list of their own only once a
 * chunk that is not a key appears.
 */
#include "platform/avifile/sample_index.h"

#include <algorithm>

namespace kv::avi {

bool SampleIndex::Add(uint64_t offset, uint32_t size, bool key) {
  // With 4-byte samples a 10-byte chunk counts as 2 samples.
  int64_t samples = sampleSize_ ? size / sampleSize_ : 1;
  if (samples == 0) return true;  // too short to hold one sample
  if (length_ + samples > kMaxSamples) return false;
  if (sampleSize_) {
    first_.push_back(length_);
  } else if (!key) {
    // Up to here every chunk was a key frame, so the list is filled with all earlier positions
    // before it comes into use.
    if (allKeys_) {
      keys_.reserve(chunks_.size() + 1);
      for (int64_t i = 0; i < static_cast<int64_t>(chunks_.size()); ++i) keys_.push_back(i);
      allKeys_ = false;
    }
  } else if (!allKeys_) {
    keys_.push_back(length_);
  }
  chunks_.push_back({offset, size, sampleSize_ ? true : key});
  length_ += samples;
  maxChunk_ = std::max(maxChunk_, size);
  return true;
}

size_t SampleIndex::ChunkOf(int64_t s, int64_t& chunkFirst) const {
  if (!sampleSize_) {
    chunkFirst = s;
    return static_cast<size_t>(s);
  }
  // With first samples 0, 100 and 250, sample 120 finds 250 and steps back to 100, chunk 1. A
  // negative s would step before the beginning.
  auto it = std::upper_bound(first_.begin(), first_.end(), s) - 1;
  chunkFirst = *it;
  return static_cast<size_t>(it - first_.begin());
}

bool SampleIndex::IsKey(int64_t s) const {
  if (s < 0 || s >= length_) return false;
  return sampleSize_ || allKeys_ || chunks_[static_cast<size_t>(s)].key;
}

int64_t SampleIndex::PrevKey(int64_t s) const {
  if (s < 0 || length_ == 0) return -1;
  s = std::min(s, length_ - 1);
  if (sampleSize_ || allKeys_) return s;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), s);
  return it == keys_.begin() ? -1 : *(it - 1);
}

int64_t SampleIndex::NextKey(int64_t s) const {
  s = std::max<int64_t>(s, 0);
  if (s >= length_) return -1;
  if (sampleSize_ || allKeys_) return s;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), s);
  return it == keys_.end() ? -1 : *it;
}

int64_t SampleIndex::PrevNonEmpty(int64_t s) const {
  if (s < 0 || length_ == 0) return -1;
  s = std::min(s, length_ - 1);
  // Add drops chunks too short for a sample, so fixed-size samples have data.
  if (sampleSize_) return s;
  for (; s >= 0; --s)
    if (chunks_[static_cast<size_t>(s)].size) return s;
  return -1;
}

int64_t SampleIndex::NextNonEmpty(int64_t s) const {
  s = std::max<int64_t>(s, 0);
  if (sampleSize_) return s < length_ ? s : -1;
  for (; s < length_; ++s)
    if (chunks_[static_cast<size_t>(s)].size) return s;
  return -1;
}

}  // namespace kv::avi
