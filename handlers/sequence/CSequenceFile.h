// A numbered sequence of image files presented as an AVI file: one video stream, one image file
// per frame, 15 frames per second.
#pragma once

#include <string>
#include <vector>

#include "handlers/common/AVIDefaults.h"
#include "handlers/common/ObjectRefCount.h"
#include "handlers/sequence/SequenceName.h"

class CSequenceStream;

// The result of Open on a file object that was opened already.
#define SEQUENCE_OPENED ((HRESULT)0x800FFFFF)
// Streams a file object holds at most.
#define SEQUENCE_MAX_STREAMS 32

class CSequenceFile final : public kv::handler::AVIFileDefaults {
 public:
  CSequenceFile();

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Open(LPCSTR szFile, UINT mode) override;
  STDMETHODIMP Info(AVIFILEINFO* pfi, LONG lSize) override;
  STDMETHODIMP GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) override;
  STDMETHODIMP CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) override;

  const SequenceName& Name() const { return name; }

 private:
  ~CSequenceFile();

  kv::handler::ObjectRefCount refs;
  UINT mode = 0;
  AVIFILEINFO finfo{};
  std::string fileName;  // empty until Open: the object is not opened yet
  SequenceName name;
  std::vector<CSequenceStream*> streams;  // finfo.dwStreams of them
};
