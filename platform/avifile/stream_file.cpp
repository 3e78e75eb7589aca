// AVIMakeFileFromStreams: a file object that only holds streams.
#include <vector>

#include "platform/avifile/com_base.h"
#include "platform/avifile/file_info.h"
#include "platform/avifile/stream_util.h"

namespace kv::avi {
namespace {

// Holds one reference to each listed stream from construction to destruction. The list is fixed,
// so Open and CreateStream are refused, and streams are numbered in the order of the caller's
// array.
class StreamsFile final : public FileDefaults {
 public:
  explicit StreamsFile(std::vector<PAVISTREAM> streams) : streams_(std::move(streams)) {
    for (PAVISTREAM s : streams_) s->AddRef();
  }
  STDMETHODIMP Open(LPCSTR, UINT) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Info(AVIFILEINFO* pfi, LONG lSize) override {
    if (!pfi) return AVIERR_BADPARAM;
    // Both vectors get their full size up front, because the views keep pointers to their elements
    // and a reallocation would leave those dangling.
    std::vector<AVISTREAMINFO> infos(streams_.size());
    std::vector<Bytes> formats(streams_.size());
    std::vector<StreamView> views;
    for (size_t i = 0; i < streams_.size(); ++i) {
      // The results are not tested: a stream that can't describe itself still gets a view, so the
      // number of views matches the number of streams.
      StreamInfoOf(streams_[i], infos[i]);
      ReadWholeFormat(streams_[i], static_cast<LONG>(infos[i].dwStart), formats[i]);
      views.push_back({&infos[i], &formats[i]});
    }
    CopyFileInfo(pfi, FileInfoOf(views, AVIFILECAPS_CANREAD, "AVI"), lSize);
    return AVIERR_OK;
  }
  STDMETHODIMP GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) override {
    if (!ppStream) return AVIERR_BADPARAM;
    *ppStream = nullptr;
    LONG seen = 0;
    for (PAVISTREAM s : streams_) {
      AVISTREAMINFO si;
      // A zero type matches any stream without asking for its information. Otherwise lParam counts
      // matching streams alone: among video, audio, audio, audio number 1 is the third stream.
      if (fccType && (!StreamInfoOf(s, si) || si.fccType != fccType)) continue;
      if (seen++ == lParam) {
        s->AddRef();
        *ppStream = s;
        return AVIERR_OK;
      }
    }
    return AVIERR_NODATA;
  }
  STDMETHODIMP CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO*) override {
    if (ppStream) *ppStream = nullptr;
    return AVIERR_UNSUPPORTED;
  }

 private:
  ~StreamsFile() override {
    for (PAVISTREAM s : streams_) s->Release();
  }
  std::vector<PAVISTREAM> streams_;
};

}  // namespace
}  // namespace kv::avi

HRESULT AVIMakeFileFromStreams(PAVIFILE* ppfile, int nStreams, PAVISTREAM* papStreams) {
  if (!ppfile) return AVIERR_BADPARAM;
  *ppfile = nullptr;
  // Zero streams are accepted, even with a null array, and make an empty file object.
  if (nStreams < 0 || (nStreams > 0 && !papStreams)) return AVIERR_BADPARAM;
  std::vector<PAVISTREAM> streams(papStreams, papStreams + nStreams);
  // The whole list is checked before the object is built, because its constructor calls AddRef on
  // the entries without a test.
  for (PAVISTREAM s : streams)
    if (!s) return AVIERR_BADPARAM;
  auto* f = new kv::avi::StreamsFile(std::move(streams));
  // This reference belongs to the caller.
  f->AddRef();
  *ppfile = f;
  return AVIERR_OK;
}
