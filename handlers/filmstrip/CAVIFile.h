// One open Adobe Filmstrip file, presented as an AVI file with one video stream of uncompressed
// key frames at 15 frames per second. The object embeds its interfaces; all but its own IUnknown
// forward to the controlling IUnknown (aggregation).
#pragma once

#include "handlers/common/AVIDefaults.h"
#include "handlers/common/ObjectRefCount.h"
#include "handlers/filmstrip/cmdib/CMDib.h"
#include "handlers/filmstrip/filmfmt/FilmStripFile.h"
#include "platform/avifile/avifile.h"
#include "platform/avifile/finish.h"
#include "platform/com/marshal.h"

// The result of GetStream when there is no such stream.
#define REELKIT_NOSTREAM ((HRESULT)0x800FFFFF)

class CAVIFile {
 public:
  // A new object whose controlling IUnknown is pUnknownOuter (or its own), asked for riid.
  static HRESULT Create(LPUNKNOWN pUnknownOuter, REFIID riid, LPVOID* ppv);

  // The object's own, non-delegating IUnknown.
  struct CUnknownImpl final : IUnknown {
    explicit CUnknownImpl(CAVIFile* file) : m_pAVIFile(file) {}
    STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    CAVIFile* m_pAVIFile;
    kv::handler::ObjectRefCount m_refs;
  };

  // An interface object of the file: its IUnknown is the controlling one (aggregation).
  template <class Interface>
  struct CEmbedded : Interface {
    explicit CEmbedded(CAVIFile* file) : m_pAVIFile(file) {}
    STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) final {
      return m_pAVIFile->m_pUnknownOuter->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() final { return m_pAVIFile->m_pUnknownOuter->AddRef(); }
    STDMETHODIMP_(ULONG) Release() final { return m_pAVIFile->m_pUnknownOuter->Release(); }
    CAVIFile* m_pAVIFile;
  };

  struct CF final : CEmbedded<kv::handler::AVIFileDefaults> {
    using CEmbedded::CEmbedded;
    STDMETHODIMP Open(LPCSTR szFile, UINT mode) override;
    STDMETHODIMP Info(AVIFILEINFO* pfi, LONG lSize) override;
    STDMETHODIMP GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) override;
    STDMETHODIMP CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) override;
  };

  struct CS final : CEmbedded<kv::handler::AVIStreamDefaults> {
    using CEmbedded::CEmbedded;
    STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override;
    STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override;
    STDMETHODIMP ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) override;
    STDMETHODIMP SetFormat(LONG lPos, LPVOID lpFormat, LONG cbFormat) override;
    STDMETHODIMP Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                      LONG* plSamples) override;
    STDMETHODIMP Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags, LONG* plSampWritten,
                       LONG* plBytesWritten) override;
  };

  struct CMarshalImpl final : CEmbedded<IMarshal> {
    using CEmbedded::CEmbedded;
    STDMETHODIMP GetUnmarshalClass(REFIID riid, LPVOID pv, DWORD dwDestContext, LPVOID pvDestContext, DWORD mshlflags,
                                   CLSID* pCid) override;
    STDMETHODIMP GetMarshalSizeMax(REFIID riid, LPVOID pv, DWORD dwDestContext, LPVOID pvDestContext, DWORD mshlflags,
                                   DWORD* pSize) override;
    STDMETHODIMP MarshalInterface(LPSTREAM pStm, REFIID riid, LPVOID pv, DWORD dwDestContext, LPVOID pvDestContext,
                                  DWORD mshlflags) override;
    STDMETHODIMP UnmarshalInterface(LPSTREAM pStm, REFIID riid, LPVOID* ppv) override;
    STDMETHODIMP ReleaseMarshalData(LPSTREAM pStm) override;
    STDMETHODIMP DisconnectObject(DWORD dwReserved) override;
  };

  // Writes the trailer of a file being written now, so that a save learns whether it arrived;
  // later writes fail.
  struct CFinish final : CEmbedded<kv::avi::IKvFinishFile> {
    using CEmbedded::CEmbedded;
    STDMETHODIMP Finish() override;
  };

  CUnknownImpl m_Unknown{this};
  CF m_AVIFile{this};
  CS m_AVIStream{this};
  CMarshalImpl m_Marshal{this};
  CFinish m_Finish{this};

  LPUNKNOWN m_pUnknownOuter = nullptr;
  DWORD dwFirstFrame = 0;
  DWORD dwMaxValue = 0;
  FilmStripFile filmStrip;
  LONG lCurFrame = -1;
  AVIFILEINFO finfo{};
  AVISTREAMINFO sinfo{};
  BOOL fStreamPresent = FALSE;
  CMDib dib;
  BOOL fDirty = FALSE;
  UINT mode = 0;
  BOOL fTopDown = FALSE;  // the stream's format was given top-down: frames arrive top row first

  // Loads frame n into dib (nothing when it is there already): 0, or the read's failure.
  HRESULT LoadFrame(LONG n);
  // Writes the caller's bits, in the stream's format, as frame n at 24 bits.
  HRESULT WriteFrame(LONG n, const void* bits);
  // Drops the local marshaling packets that still name this object (it is going away).
  void ForgetMarshalPackets();

 private:
  CAVIFile() = default;
  ~CAVIFile() = default;
  friend struct CUnknownImpl;
};
