// The built-in WAV handler: a RIFF WAVE file as a file of one audio stream (internal).
#pragma once

#include <memory>

#include "platform/avifile/com_base.h"
#include "platform/avifile/file_io.h"
#include "platform/avifile/finish.h"
#include "platform/avifile/flush.h"
#include "platform/avifile/format.h"
#include "platform/avifile/sample_index.h"

namespace kv::avi {

class WavFile;

class WavStream final : public FileStream<WavFile>, public IKvFlush {
 public:
  WavStream(WavFile* file, const AVISTREAMINFO& info, Bytes format, SampleIndex index);

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return FileStream::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return FileStream::Release(); }
  STDMETHODIMP Flush() override;

  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override;
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override;
  STDMETHODIMP ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) override;
  STDMETHODIMP SetFormat(LONG lPos, LPVOID lpFormat, LONG cbFormat) override;
  STDMETHODIMP Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                    LONG* plSamples) override;
  STDMETHODIMP Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags, LONG* plSampWritten,
                     LONG* plBytesWritten) override;

  const AVISTREAMINFO& StreamInfo() const { return info_; }
  const Bytes& Format() const { return format_; }

 private:
  AVISTREAMINFO info_;
  Bytes format_;
  SampleIndex index_;
};

class WavFile final : public FileDefaults, public IKvFinishFile {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return FileDefaults::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return FileDefaults::Release(); }
  STDMETHODIMP Open(LPCSTR szFile, UINT mode) override;
  STDMETHODIMP Info(AVIFILEINFO* pfi, LONG lSize) override;
  STDMETHODIMP GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) override;
  STDMETHODIMP CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) override;
  STDMETHODIMP Finish() override;

  const FileIo& Io() const { return *io_; }
  bool Writable() const { return io_ && io_->Writable() && !finished_; }
  bool DataStarted() const { return dataAt_ != 0; }
  // Appends PCM bytes after the header, which the first call writes; *offset gets where they lie.
  // The bytes may wait in memory until Flush.
  HRESULT AppendData(const Bytes& format, const void* data, uint32_t size, uint64_t* offset);
  // Writes the appended bytes that still wait in memory. Once a write has failed, every later
  // one fails too: bytes that were taken are lost.
  HRESULT Flush();

 private:
  ~WavFile() override = default;
  void LastRelease() override;

  std::shared_ptr<FileIo> io_;
  bool opened_ = false;
  bool finished_ = false;

  uint64_t dataAt_ = 0;  // where the samples start, once the header is written
  uint64_t dataBytes_ = 0;
  std::unique_ptr<WavStream> stream_;
};

// Reads a RIFF WAVE file: its format and where its samples lie.
HRESULT ParseWav(const FileIo& file, Bytes& format, uint64_t& dataAt, uint64_t& dataBytes);

}  // namespace kv::avi
