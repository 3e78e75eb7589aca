// The operations of IAVIFile and IAVIStream that no handler supports: they fail with
// AVIERR_UNSUPPORTED (EndRecord succeeds). A handler's file and stream classes derive from
// these and implement the rest.
#pragma once

#include "platform/avifile/avifile.h"

namespace kv::handler {

// A derived class that supports one of these operations just overrides it; the others keep
// refusing.
class AVIFileDefaults : public IAVIFile {
 public:
  // Fails at once, so the callback is never called.
  STDMETHODIMP Save(LPCSTR, AVICOMPRESSOPTIONS*, AVISAVECALLBACK) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  // The size is not written, so a caller must test the result before using it.
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG*) override { return AVIERR_UNSUPPORTED; }
  // Does nothing but succeed, so a caller that ends records as it writes is not stopped.
  STDMETHODIMP EndRecord() override { return AVIERR_OK; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }

 protected:
  // Protected, so that outside code cannot delete a handler's object through this base; the
  // derived class decides when it dies.
  ~AVIFileDefaults() = default;
};

class AVIStreamDefaults : public IAVIStream {
 public:
  STDMETHODIMP Create(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  // The range is not looked at: even deleting no samples is refused.
  STDMETHODIMP Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  // Leaves the caller's buffer and size untouched, as the file's version does.
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG*) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }

 protected:
  ~AVIStreamDefaults() = default;
};

}  // namespace kv::handler
