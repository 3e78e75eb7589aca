// A stream of an image sequence. Only video streams read, write and take formats; the operations
// answer 0 and do nothing for other stream types (SetFormat excepted).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "handlers/common/AVIDefaults.h"
#include "handlers/filmstrip/cmdib/CMDib.h"

class CSequenceFile;

class CSequenceStream final : public kv::handler::AVIStreamDefaults {
 public:
  CSequenceStream(CSequenceFile* owner, const AVISTREAMINFO& info);
  ~CSequenceStream();

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override;
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override;
  STDMETHODIMP ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) override;
  STDMETHODIMP SetFormat(LONG lPos, LPVOID lpFormat, LONG cbFormat) override;
  STDMETHODIMP Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                    LONG* plSamples) override;
  STDMETHODIMP Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags, LONG* plSampWritten,
                     LONG* plBytesWritten) override;

  // Gives the stream an empty DIB; FALSE without memory.
  BOOL MakeDib();
  // The existing files of an opened sequence: frame i is files[i], whose number is first + i.
  void SetFiles(LONG firstNumber, std::vector<std::string> names);
  // Loads frame pos into the DIB: 0, or the load's failure (the DIB then holds no frame).
  HRESULT LoadFrame(LONG pos);

  AVISTREAMINFO sinfo{};
  CSequenceFile* owner;
  std::unique_ptr<CMDib> dib;
  LONG first = 0;
  LONG current = -1;
  BOOL topDown = FALSE;  // the format was given top-down: frames arrive top row first

 private:
  bool IsVideo() const { return sinfo.fccType == streamtypeVIDEO; }
  // The file of frame pos; "" when an opened sequence has no such frame.
  std::string FileOf(LONG pos) const;

  std::vector<std::string> files;  // empty for a created stream
};
