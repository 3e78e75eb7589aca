// The built-in AVI handler: IAVIFile and IAVIStream over RIFF AVI files (internal).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/avifile/avi_parse.h"
#include "platform/avifile/avi_writer.h"
#include "platform/avifile/com_base.h"
#include "platform/avifile/file_io.h"
#include "platform/avifile/finish.h"

namespace kv::avi {

// AviStream's base class takes AviFile as a template argument, so the name must be declared before
// either class is defined.
class AviFile;

class AviStream final : public FileStream<AviFile> {
 public:
  AviStream(AviFile* file, size_t number, ParsedStream parsed);
  AviStream(AviFile* file, size_t number, const AVISTREAMINFO& info);

  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override;
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override;
  STDMETHODIMP ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) override;
  STDMETHODIMP SetFormat(LONG lPos, LPVOID lpFormat, LONG cbFormat) override;
  STDMETHODIMP Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                    LONG* plSamples) override;
  STDMETHODIMP Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags, LONG* plSampWritten,
                     LONG* plBytesWritten) override;

  // Both accessors hand out references to the stream's own fields, so a result lasts no longer
  // than the stream and shows later changes to it.
  const AVISTREAMINFO& StreamInfo() const { return info_; }
  const Bytes& Format() const { return format_; }

 private:
  size_t number_;
  AVISTREAMINFO info_;
  Bytes format_;
  SampleIndex index_;
  FOURCC ckid_ = 0;
};

class AviFile final : public FileDefaults, public IKvFinishFile {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  // Forwarding AddRef and Release to FileDefaults keeps one count for the object, whichever
  // interface pointer a caller holds.
  STDMETHODIMP_(ULONG) AddRef() override { return FileDefaults::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return FileDefaults::Release(); }
  STDMETHODIMP Open(LPCSTR szFile, UINT mode) override;
  STDMETHODIMP Info(AVIFILEINFO* pfi, LONG lSize) override;
  STDMETHODIMP GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) override;
  STDMETHODIMP CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) override;
  STDMETHODIMP Finish() override;

  const FileIo& Io() const { return *io_; }
  // True only while a writer exists and finished_ is unset; WritingStarted, by contrast, does not
  // look at finished_.
  bool Writable() const { return writer_ && !finished_; }
  bool WritingStarted() const { return writer_ && writer_->Started(); }
  HRESULT AppendChunk(size_t n, FOURCC ckid, const void* data, uint32_t size, int64_t samples, bool key,
                      uint64_t* dataOffset);

 private:
  ~AviFile() override = default;
  void LastRelease() override;
  std::vector<WriterStream> WriterStreams() const;

  // AviWriter's constructor takes the FileIo by reference, so io_ stands ahead of writer_: members
  // are destroyed in reverse order, and the writer goes first.
  std::shared_ptr<FileIo> io_;
  std::unique_ptr<AviWriter> writer_;
  bool opened_ = false;
  bool finished_ = false;
  MainAviHeader avih_{};
  // Held by pointer so that a stream keeps its address when the vector grows.
  std::vector<std::unique_ptr<AviStream>> streams_;
};

}  // namespace kv::avi
