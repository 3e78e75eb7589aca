// Editable streams: copy-on-write segment lists over their source streams (internal).
#pragma once

#include <atomic>
#include <vector>

#include "platform/avifile/com_base.h"
#include "platform/avifile/format.h"
#include "platform/avifile/segment_tree.h"

namespace kv::avi {

// Where one position of an editable stream comes from.
struct SegmentRef {
  PAVISTREAM source;  // not AddRef'd: valid while the editable stream is
  LONG sourceStart;   // the segment's first sample in the source
  LONG length;
  LONG start;  // the segment's first sample in the editable stream
};

inline constexpr IID IID_IKvSegments = {0x8c4e1f31, 0x2b7d, 0x4a9e, {0xb1, 0x52, 0x6d, 0x03, 0x9e, 0x44, 0x17, 0xa8}};

// What saving and frame decoding ask of an editable stream of this layer.
struct IKvSegments : IUnknown {
  // The segment at lPos; false outside the stream.
  virtual bool SegmentAt(LONG lPos, SegmentRef& out) = 0;
  virtual std::vector<SegmentRef> Segments() = 0;

 protected:
  ~IKvSegments() = default;
};

class EditStream final : public StreamDefaults, public IAVIEditStream, public IKvSegments {
 public:
  // An editable stream over all of source (null for an empty stream of no type yet).
  static HRESULT Create(PAVISTREAM source, PAVISTREAM* out);

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  // IAVIStream
  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override;
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override;
  STDMETHODIMP ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) override;
  STDMETHODIMP SetFormat(LONG, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                    LONG* plSamples) override;
  STDMETHODIMP Write(LONG, LONG, LPVOID, LONG, DWORD, LONG* plSampWritten, LONG* plBytesWritten) override;
  STDMETHODIMP Delete(LONG lStart, LONG lSamples) override;

  // IAVIEditStream
  STDMETHODIMP Cut(LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) override;
  STDMETHODIMP Copy(LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) override;
  STDMETHODIMP Paste(LONG* plPos, LONG* plLength, PAVISTREAM pstream, LONG lStart, LONG lLength) override;
  STDMETHODIMP Clone(PAVISTREAM* ppResult) override;
  STDMETHODIMP SetInfo(AVISTREAMINFO* lpInfo, LONG cbInfo) override;

  // IKvSegments
  bool SegmentAt(LONG lPos, SegmentRef& out) override;
  std::vector<SegmentRef> Segments() override;

  HRESULT SetName(LPCSTR name);

 private:
  EditStream() = default;
  ~EditStream() = default;
  LONG Length() const { return static_cast<LONG>(tree_.Length()); }
  // A new editable stream with this one's info and format over `tree`.
  EditStream* Derive(SegmentTree tree) const;
  HRESULT Range(LONG* plStart, LONG* plLength, LONG& start, LONG& length) const;
  HRESULT CheckPaste(const AVISTREAMINFO& si, const Bytes& format) const;
  LONG FindFormatChange(LONG lPos, bool next);

  std::atomic<ULONG> refs_{0};
  AVISTREAMINFO info_{};
  Bytes format_;        // the stream's own format: its first source's
  bool typed_ = false;  // false until an empty stream gets its first paste
  SegmentTree tree_;
};

}  // namespace kv::avi
