// AVIStreamGetFrame: frames decoded through the codec layer into packed DIBs, segment by segment.
#include <cstring>
#include <memory>

#include "platform/avifile/codec_bridge.h"
#include "platform/avifile/edit_stream.h"
#include "platform/avifile/stream_util.h"

namespace kv::avi {
namespace {

// Keeps one decoder open together with the source, format and last position it stands at, so that
// playing forward decodes one new frame a call. The count starts at 0 and the opener takes the
// first reference.
class FrameReader final : public IGetFrame {
 public:
  FrameReader(PAVISTREAM stream, bool want24) : stream_(stream), want24_(want24) { stream_->AddRef(); }

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IGetFrame) {
      *ppv = static_cast<IGetFrame*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // On an edited stream the position is translated to the segment's source: with a segment that
  // starts at 10 and takes its source from 100, frame 12 is source frame 102. The returned block
  // is out_ itself, so a later call overwrites it and the last Release frees it.
  STDMETHODIMP_(LPVOID) GetFrame(LONG lPos) override {
    PAVISTREAM source = stream_;
    LONG pos = lPos;
    IKvSegments* segments = nullptr;
    if (SUCCEEDED(stream_->QueryInterface(IID_IKvSegments, reinterpret_cast<LPVOID*>(&segments)))) {
      SegmentRef seg;
      bool found = segments->SegmentAt(lPos, seg);
      segments->Release();
      if (!found) return nullptr;
      source = seg.source;
      pos = seg.sourceStart + (lPos - seg.start);
    } else {
      AVISTREAMINFO si;
      // The end is computed in 64 bits, as start plus length may not fit a LONG.
      if (!StreamInfoOf(stream_, si) || lPos < static_cast<LONG>(si.dwStart) ||
          int64_t{lPos} >= int64_t{si.dwStart} + si.dwLength)
        return nullptr;
    }
    return Decode(source, pos) ? out_.data() : nullptr;
  }

  STDMETHODIMP Begin(LONG, LONG, LONG) override { return AVIERR_OK; }
  STDMETHODIMP End() override { return AVIERR_OK; }
  STDMETHODIMP SetFormat(LPBITMAPINFOHEADER lpbi, LPVOID, int, int, int, int) override {
    if (!lpbi) {
      want24_ = false;
    } else if (lpbi->biCompression == BI_RGB && lpbi->biBitCount == 24) {
      want24_ = true;
    } else {
      return AVIERR_UNSUPPORTED;
    }
    SetSource(nullptr);  // the next frame opens its decoder again
    return AVIERR_OK;
  }

 private:
  ~FrameReader() {
    SetSource(nullptr);
    stream_->Release();
  }

  // The source whose frames the decoder holds, referenced so that it cannot be another one later.
  void SetSource(PAVISTREAM s) {
    // The new reference is taken before the old one is dropped, so passing the source already held
    // cannot destroy it.
    if (s) s->AddRef();
    if (source_) source_->Release();
    source_ = s;
  }

  bool ReadSample(PAVISTREAM source, LONG pos, LONG& size) {
    size = 0;
    // A read without a buffer asks for the size; the second read must then deliver exactly that
    // many bytes.
    if (FAILED(source->Read(pos, 1, nullptr, 0, &size, nullptr)) || size < 0) return false;
    data_.resize(static_cast<size_t>(size));
    LONG got = 0;
    return size == 0 || (SUCCEEDED(source->Read(pos, 1, data_.data(), size, &got, nullptr)) && got == size);
  }

  // Decodes frame pos of a source stream into out_, from the source's key frame at or before it
  // unless the frames in between were decoded last.
  bool Decode(PAVISTREAM source, LONG pos) {
    Bytes format;
    if (!ReadWholeFormat(source, pos, format) || format.size() < sizeof(BITMAPINFOHEADER)) return false;
    // The format is compared as well as the source, because one source may change its format along
    // the way.
    if (source != source_ || format != format_) {
      // Forgetting the source first means that a failure below leaves nothing that matches, and
      // the next call tries to open a decoder again.
      SetSource(nullptr);
      decoder_ = OpenDecoder(reinterpret_cast<const BITMAPINFOHEADER*>(format.data()), format.size(), want24_);
      if (!decoder_) return false;
      const BITMAPINFOHEADER* head = decoder_->Output();
      const size_t total = decoder_->OutputSize();
      // The image size must fit in the total, or the subtraction below would wrap. What remains in
      // front of the pixels is the header and any colour table.
      if (!head || head->biSize != sizeof(BITMAPINFOHEADER) || head->biSizeImage > total) return false;
      headerBytes_ = total - head->biSizeImage;
      out_.assign(total, 0);
      std::memcpy(out_.data(), head, headerBytes_);
      SetSource(source);
      format_ = std::move(format);
      last_ = -1;
    }
    if (pos == last_) return true;
    LONG key = source->FindSample(pos, FIND_PREV | FIND_KEY);
    // Without a usable key frame, decoding starts at the wanted frame itself.
    if (key < 0 || key > pos) key = pos;
    // With key 5 and frame 9 wanted, a decoder that stands at 7 goes on from 8; one that stands at
    // 3 or at 12 starts again from 5.
    LONG from = last_ >= key && last_ < pos ? last_ + 1 : key;
    // Cleared until the loop succeeds: after a failure the decoder's state is unknown, and the
    // next call has to restart from a key frame.
    last_ = -1;
    for (LONG p = from; p <= pos; ++p) {
      LONG size;
      if (!ReadSample(source, p, size)) return false;
      if (size == 0) continue;  // an empty frame repeats the one before it
      // The starting frame is passed as a key frame even when the source named none.
      bool isKey = p == key || source->FindSample(p, FIND_PREV | FIND_KEY) == p;
      if (!decoder_->Decode(data_.data(), data_.size(), isKey, out_.data() + headerBytes_)) return false;
    }
    // The decoder may rewrite its header (a palette change); keep the block's copy current.
    std::memcpy(out_.data(), decoder_->Output(), headerBytes_);
    last_ = pos;
    return true;
  }

  std::atomic<ULONG> refs_{0};
  PAVISTREAM stream_;
  bool want24_;
  PAVISTREAM source_ = nullptr;
  Bytes format_;
  std::unique_ptr<codec::FrameDecoder> decoder_;
  size_t headerBytes_ = 0;
  LONG last_ = -1;
  Bytes out_, data_;
};

}  // namespace
}  // namespace kv::avi

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted) {
  AVISTREAMINFO si;
  if (!kv::avi::StreamInfoOf(pavi, si) || si.fccType != streamtypeVIDEO) return nullptr;
  bool want24 = false;
  // This flag arrives in place of a pointer, so it has to be recognised before anything is
  // dereferenced.
  if (reinterpret_cast<uintptr_t>(lpbiWanted) == AVIGETFRAMEF_BESTDISPLAYFMT) {
    want24 = true;
  } else if (lpbiWanted) {
    if (lpbiWanted->biCompression != BI_RGB || lpbiWanted->biBitCount != 24) return nullptr;
    want24 = true;
  }
  auto* reader = new kv::avi::FrameReader(pavi, want24);
  reader->AddRef();
  return reader;
}

LPVOID AVIStreamGetFrame(PGETFRAME pg, LONG lPos) { return pg ? pg->GetFrame(lPos) : nullptr; }

HRESULT AVIStreamGetFrameClose(PGETFRAME pg) {
  if (!pg) return AVIERR_BADHANDLE;
  pg->Release();
  return AVIERR_OK;
}
