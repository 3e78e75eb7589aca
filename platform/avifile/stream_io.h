// Reading and searching the samples of a file stream through its index (internal).
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/avifile/file_io.h"
#include "platform/avifile/sample_index.h"

namespace kv::avi {

// IAVIStream::Read over an index; positions start at `start` (the stream's dwStart). Variable-size
// streams read one sample at a time; fixed-size ones as many whole samples as the buffer holds.
HRESULT ReadIndexed(const FileIo& io, const SampleIndex& index, LONG start, LONG lStart, LONG lSamples, LPVOID lpBuffer,
                    LONG cbBuffer, LONG* plBytes, LONG* plSamples);
// IAVIStream::FindSample over an index whose format never changes.
LONG FindIndexed(const SampleIndex& index, LONG start, LONG lPos, LONG lFlags);

}  // namespace kv::avi
