// The reader of RIFF AVI files: headers, stream formats and the sample indexes (idx1, OpenDML
// super and standard indexes, or a scan of the movie data), every size checked (internal).
#pragma once

#include <string>
#include <vector>

#include "platform/avifile/avifile.h"
#include "platform/avifile/file_io.h"
#include "platform/avifile/format.h"
#include "platform/avifile/sample_index.h"

namespace kv::avi {

inline constexpr size_t kMaxStreams = 100;

// The main header ('avih'), in file order.
struct MainAviHeader {
  DWORD dwMicroSecPerFrame, dwMaxBytesPerSec, dwPaddingGranularity, dwFlags, dwTotalFrames, dwInitialFrames, dwStreams,
      dwSuggestedBufferSize, dwWidth, dwHeight, dwReserved[4];
};
static_assert(sizeof(MainAviHeader) == 56);

#define AVIF_HASINDEX 0x00000010
#define AVIF_MUSTUSEINDEX 0x00000020
#define AVIF_ISINTERLEAVED 0x00000100
#define AVIF_TRUSTCKTYPE 0x00000800
#define AVIF_WASCAPTUREFILE 0x00010000
#define AVIF_COPYRIGHTED 0x00020000

struct ParsedStream {
  AVISTREAMINFO info{};
  Bytes format;
  SampleIndex index;
};

struct ParsedAvi {
  MainAviHeader avih{};
  std::vector<ParsedStream> streams;
};

// AVIERR_BADFORMAT for anything malformed, AVIERR_FILEREAD for a file cut short.
HRESULT ParseAvi(const FileIo& file, ParsedAvi& out);

// The stream number of a chunk id "NNxx" (two decimal or hex digits); -1 for other ids.
int StreamOfChunkId(FOURCC ckid, size_t streams);

}  // namespace kv::avi
