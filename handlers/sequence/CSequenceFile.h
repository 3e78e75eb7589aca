// A numbered sequence of image files presented as an AVI file: one video stream, one image file
// per frame, 15 frames per second.
#pragma once

#include <string>
#include <vector>

#include "handlers/sequence/SequenceName.h"
#include "platform/avifile/avifile.h"

class CSequenceStream;

// The result of Open on a file object that was opened already.
#define SEQUENCE_OPENED ((HRESULT)0x800FFFFF)
// Streams a file object holds at most.
#define SEQUENCE_MAX_STREAMS 32

class CSequenceFile final : public IAVIFile {
 public:
  CSequenceFile();

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Open(LPCSTR szFile, UINT mode) override;
  STDMETHODIMP Info(AVIFILEINFO* pfi, LONG lSize) override;
  STDMETHODIMP GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) override;
  STDMETHODIMP CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) override;
  STDMETHODIMP Save(LPCSTR szFile, AVICOMPRESSOPTIONS* lpOptions, AVISAVECALLBACK lpfnCallback) override;
  STDMETHODIMP WriteData(DWORD ckid, LPVOID lpData, LONG cbData) override;
  STDMETHODIMP ReadData(DWORD ckid, LPVOID lpData, LONG* lpcbData) override;
  STDMETHODIMP EndRecord() override;
  STDMETHODIMP Reserved1() override;
  STDMETHODIMP Reserved2() override;
  STDMETHODIMP Reserved3() override;
  STDMETHODIMP Reserved4() override;
  STDMETHODIMP Reserved5() override;

  const SequenceName& Name() const { return name; }

 private:
  ~CSequenceFile();

  ULONG refs = 0;
  UINT mode = 0;
  AVIFILEINFO finfo{};
  std::string fileName;  // empty until Open: the object is not opened yet
  SequenceName name;
  std::vector<CSequenceStream*> streams;  // finfo.dwStreams of them
};
