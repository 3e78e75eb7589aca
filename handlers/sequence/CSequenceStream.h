// A stream of an image sequence. Only video streams read, write and take formats; the operations
// answer 0 and do nothing for other stream types (SetFormat excepted).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "handlers/filmstrip/cmdib/CMDib.h"
#include "platform/avifile/avifile.h"

class CSequenceFile;

class CSequenceStream final : public IAVIStream {
 public:
  CSequenceStream(CSequenceFile* owner, const AVISTREAMINFO& info);
  ~CSequenceStream();

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Create(LONG lParam1, LONG lParam2) override;
  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override;
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override;
  STDMETHODIMP ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) override;
  STDMETHODIMP SetFormat(LONG lPos, LPVOID lpFormat, LONG cbFormat) override;
  STDMETHODIMP Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                    LONG* plSamples) override;
  STDMETHODIMP Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags, LONG* plSampWritten,
                     LONG* plBytesWritten) override;
  STDMETHODIMP Delete(LONG lStart, LONG lSamples) override;
  STDMETHODIMP ReadData(DWORD fcc, LPVOID lp, LONG* lpcb) override;
  STDMETHODIMP WriteData(DWORD fcc, LPVOID lp, LONG cb) override;
  STDMETHODIMP Reserved1() override;
  STDMETHODIMP Reserved2() override;
  STDMETHODIMP Reserved3() override;
  STDMETHODIMP Reserved4() override;
  STDMETHODIMP Reserved5() override;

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
