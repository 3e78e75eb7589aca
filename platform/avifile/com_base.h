// What every file and stream object of this layer answers the same way (internal).
#pragma once

#include <atomic>

#include "platform/avifile/avifile.h"

namespace kv::avi {

class StreamDefaults : public IAVIStream {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAVIStream) {
      *ppv = static_cast<IAVIStream*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP Create(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG* lpcb) override {
    if (lpcb) *lpcb = 0;
    return AVIERR_NODATA;
  }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }

 protected:
  ~StreamDefaults() = default;
};

class FileDefaults : public IAVIFile {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAVIFile) {
      *ppv = static_cast<IAVIFile*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --refs_;
    if (n == 0) LastRelease();
    return n;
  }
  STDMETHODIMP Save(LPCSTR, AVICOMPRESSOPTIONS*, AVISAVECALLBACK) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG* lpcb) override {
    if (lpcb) *lpcb = 0;
    return AVIERR_NODATA;
  }
  STDMETHODIMP EndRecord() override { return AVIERR_OK; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }

 protected:
  virtual ~FileDefaults() = default;
  // Finishes the file and deletes the object.
  virtual void LastRelease() { delete this; }
  std::atomic<ULONG> refs_{0};
};

// A stream of a file object: while any reference to the stream is held, the stream holds one on
// its file, so the file's count tells how many holders remain.
template <class File>
class FileStream : public StreamDefaults {
 public:
  explicit FileStream(File* file) : file_(file) {}
  STDMETHODIMP_(ULONG) AddRef() override {
    ULONG n = ++refs_;
    if (n == 1) file_->AddRef();
    return n;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --refs_;
    if (n == 0) file_->Release();  // may delete this stream with its file
    return n;
  }
  virtual ~FileStream() = default;

 protected:
  File* file_;
  std::atomic<ULONG> refs_{0};
};

}  // namespace kv::avi
