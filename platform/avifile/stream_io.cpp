/*
 * Turns sample positions into file offsets through a SampleIndex, for both reading and searching.
 * Callers pass positions that begin at the stream's start value, and both functions subtract it to
 * get the index's zero-based positions. The index then names the chunk that holds a sample, and
 * the chunk gives the offset and size in the file. A sample size of zero selects the variable-size
 * case, where a chunk is one sample; otherwise a chunk holds size / sampleSize samples. Neither
 * function changes the index or keeps state between calls.
 */
#include "platform/avifile/stream_io.h"

#include <algorithm>

namespace kv::avi {

HRESULT ReadIndexed(const FileIo& io, const SampleIndex& index, LONG start, LONG lStart, LONG lSamples, LPVOID lpBuffer,
                    LONG cbBuffer, LONG* plBytes, LONG* plSamples) {
  auto report = [&](int64_t bytes, int64_t samples) {
    if (plBytes) *plBytes = static_cast<LONG>(bytes);
    if (plSamples) *plSamples = static_cast<LONG>(samples);
  };
  // Clearing the counts first means that the early returns and failed reads below report nothing
  // read.
  report(0, 0);
  if (lStart < start) return AVIERR_BADPARAM;
  int64_t s = static_cast<int64_t>(lStart) - start;
  int64_t left = index.Length() - s;
  // This comes before the checks of lSamples and cbBuffer, so a read past the end succeeds with
  // zero counts whatever those hold.
  if (left <= 0 || lSamples == 0) return AVIERR_OK;  // nothing past the end
  if (lSamples < 0 && lSamples != AVISTREAMREAD_CONVENIENT) return AVIERR_BADPARAM;
  if (cbBuffer < 0) return AVIERR_BADPARAM;
  int64_t first;
  size_t chunk = index.ChunkOf(s, first);
  const uint32_t sampleSize = index.SampleSize();
  // Variable-size samples are read one at a time, whatever count was asked for.
  if (!sampleSize) {
    const ChunkRef& c = index.Chunk(chunk);
    if (!lpBuffer) {
      report(c.size, 1);
      return AVIERR_OK;
    }
    if (static_cast<uint64_t>(cbBuffer) < c.size) {
      // The needed size goes out with a sample count of 0, so the caller can enlarge its buffer
      // and try again.
      report(c.size, 0);
      return AVIERR_BUFFERTOOSMALL;
    }
    if (c.size && !io.ReadAt(c.offset, lpBuffer, c.size)) return AVIERR_FILEREAD;
    report(c.size, 1);
    return AVIERR_OK;
  }
  // The convenient amount is the rest of the current chunk: with 4000 bytes, 4-byte samples and a
  // start 100 samples in, that is 1000 - 100 = 900.
  int64_t want = lSamples == AVISTREAMREAD_CONVENIENT ? index.Chunk(chunk).size / sampleSize - (s - first) : lSamples;
  want = std::min(want, left);
  if (!lpBuffer) {
    report(want * sampleSize, want);
    return AVIERR_OK;
  }
  // Only whole samples are delivered: a 10-byte buffer holds two 4-byte samples. If not even one
  // fits, the size of one is reported.
  want = std::min<int64_t>(want, cbBuffer / sampleSize);
  if (want == 0) {
    report(sampleSize, 0);
    return AVIERR_BUFFERTOOSMALL;
  }
  // Chunks that lie one after another in the file (a written stream's appends) are read in one run.
  auto* out = static_cast<uint8_t*>(lpBuffer);
  uint64_t runAt = 0, runBytes = 0;
  int64_t done = 0;
  while (done < want) {
    const ChunkRef& c = index.Chunk(chunk);
    int64_t inChunk = c.size / sampleSize;
    // Nonzero for the first chunk at most; later chunks are entered at their first sample, since
    // first advances with them.
    int64_t skip = s + done - first;
    int64_t n = std::min(inChunk - skip, want - done);
    uint64_t at = c.offset + static_cast<uint64_t>(skip) * sampleSize;
    uint64_t bytes = static_cast<uint64_t>(n) * sampleSize;
    // A gap ends the run. After 100 bytes at 44, a chunk at 144 joins the run, while one at 152
    // causes a read and starts a new run.
    if (runBytes && at != runAt + runBytes) {
      if (!io.ReadAt(runAt, out, runBytes)) return AVIERR_FILEREAD;
      out += runBytes;
      runBytes = 0;
    }
    if (!runBytes) runAt = at;
    runBytes += bytes;
    done += n;
    first += inChunk;
    ++chunk;
  }
  // Reads the last run. If it fails the counts stay 0, though earlier runs may already have filled
  // part of the buffer.
  if (runBytes && !io.ReadAt(runAt, out, runBytes)) return AVIERR_FILEREAD;
  report(want * sampleSize, want);
  return AVIERR_OK;
}

LONG FindIndexed(const SampleIndex& index, LONG start, LONG lPos, LONG lFlags) {
  const int64_t length = index.Length();
  int64_t s = static_cast<int64_t>(lPos) - start;
  bool next = (lFlags & FIND_NEXT) != 0;
  if (lFlags & FIND_FROM_START) {
    s = 0;
    next = true;
  }
  int64_t found = -1;
  if (lFlags & FIND_FORMAT) {
    // The one format starts at sample 0, so a forward search finds it from position 0 or before,
    // and a backward search from 0 or later. Forward from 5 gives -1.
    found = next ? (s <= 0 && length > 0 ? 0 : -1) : (s >= 0 && length > 0 ? 0 : -1);
  } else if (lFlags & FIND_KEY) {
    found = next ? index.NextKey(s) : (s < 0 ? -1 : index.PrevKey(s));
  } else {
    found = next ? index.NextNonEmpty(s) : (s < 0 ? -1 : index.PrevNonEmpty(s));
  }
  if (found < 0) return -1;
  int64_t first;
  switch (lFlags & FIND_RET) {
    case FIND_POS:
      return static_cast<LONG>(found + start);
    case FIND_LENGTH:
    case FIND_SIZE: {
      const ChunkRef& c = index.Chunk(index.ChunkOf(found, first));
      return static_cast<LONG>(index.SampleSize() ? index.SampleSize() : c.size);
    }
    case FIND_OFFSET: {
      const ChunkRef& c = index.Chunk(index.ChunkOf(found, first));
      uint64_t at = c.offset + static_cast<uint64_t>(found - first) * index.SampleSize();
      // An offset that doesn't fit in a LONG is reported as -1, the same as nothing found.
      return at <= 0x7FFFFFFF ? static_cast<LONG>(at) : -1;
    }
    default:
      return -1;
  }
}

}  // namespace kv::avi
