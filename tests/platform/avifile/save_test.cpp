// AVISave and AVISaveV: direct copies, decoded and compressed streams, interleave, key frames, data
// rate, progress, the order of handler calls; the save options and the file-type filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/avifile/avifile.h"
#include "platform/kernel/memory.h"
#include "platform/testsupport/avifile_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/dialog.h"
#include "tests/platform/avifile/peer.h"
#include "tests/platform/avifile/riff_builder.h"

namespace kv::avitest {
namespace {

// Saves streams with AVISave and AVISaveV and checks the result through this library, through
// ffmpeg, ffprobe or sox, and as raw idx1 entries. The usual path is a clip made by ffmpeg, opened
// as editable streams, perhaps edited, saved with chosen options and compared with its source. The
// fixture owns the editable streams and releases them after each test. A handler class that logs
// its calls shows the order in which a save drives it. The last two tests turn to the options
// dialog and the filter string, and work through shared hooks and registry entries.
double Psnr(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  // Equal data has no error to divide by and gets 99. For scale, 25 means a mean squared error
  // near 206, and 40 one near 6.5.
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * a.size() / sum);
}

// The chunk ids of a file's idx1, in order.
std::vector<std::string> IndexOrder(const Bytes& file) {
  std::vector<std::string> ids;
  // Searches backwards, because the index follows the frame data and the same four bytes could
  // also turn up inside a frame. Starting before the last 8 bytes keeps the id and size readable,
  // and a shorter file runs no pass at all.
  for (size_t i = file.size() >= 8 ? file.size() - 8 : 0; i-- > 0;) {
    if (std::memcmp(&file[i], "idx1", 4) != 0) continue;
    // Little-endian. The top byte is made unsigned first, since a value of 128 or more shifted by
    // 24 does not fit an int.
    uint32_t size = file[i + 4] | file[i + 5] << 8 | file[i + 6] << 16 | uint32_t(file[i + 7]) << 24;
    // Entries are 16 bytes with the chunk id in front. Both the stated size and the file's end
    // bound the walk, so too large a size reads nothing beyond the buffer.
    for (size_t e = i + 8; e + 16 <= i + 8 + size && e + 16 <= file.size(); e += 16)
      ids.emplace_back(reinterpret_cast<const char*>(&file[e]), 4);
    break;
  }
  return ids;
}

// A record with the given fields and every other one zero.
AVICOMPRESSOPTIONS Options(DWORD type, DWORD handler = 0, DWORD keyEvery = 0, DWORD quality = 0,
                           DWORD bytesPerSecond = 0, DWORD flags = 0, LPVOID format = nullptr, DWORD cbFormat = 0,
                           DWORD interleave = 0) {
  AVICOMPRESSOPTIONS o{};
  o.fccType = type;
  o.fccHandler = handler;
  o.dwKeyFrameEvery = keyEvery;
  o.dwQuality = quality;
  o.dwBytesPerSecond = bytesPerSecond;
  o.dwFlags = flags;
  // The pointer is stored, not the bytes, so the caller's format buffer has to outlive the save.
  o.lpFormat = format;
  o.cbFormat = cbFormat;
  o.dwInterleaveEvery = interleave;
  return o;
}

// Holds what the tests share: the folder, the seams and the editable streams. The streams are
// released in TearDown, which runs before the members, the folder among them, are destroyed and
// before the library is closed.
class Saving : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AVIFileInit(); }
  static void TearDownTestSuite() { AVIFileExit(); }

  // The streams of a file, each made editable as the clip engine holds them.
  std::vector<PAVISTREAM> OpenEditable(const std::string& path) {
    std::vector<PAVISTREAM> out;
    Ref<IAVIFile> file;
    EXPECT_EQ(AVIFileOpen(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    for (LONG i = 0;; ++i) {
      Ref<IAVIStream> s;
      if (AVIFileGetStream(file, &s, 0, i) != AVIERR_OK) break;
      PAVISTREAM e = nullptr;
      // EXPECT, not ASSERT, because a function that returns a value cannot use gtest's fatal
      // checks.
      EXPECT_EQ(CreateEditableStream(&e, s), AVIERR_OK);
      out.push_back(e);
    }
    // The fixture releases these in TearDown, so a test uses the returned pointers without
    // releasing them.
    held_.insert(held_.end(), out.begin(), out.end());
    return out;
  }
  void TearDown() override {
    for (PAVISTREAM s : held_) AVIStreamRelease(s);
  }
  std::string Clip(const std::string& name, const std::string& videoCodec, int frames = 10) {
    std::string path = dir / name;
    // Audio runs as long as the video: 10 frames at 15 a second are 0.667 s, about 5333 samples.
    // The codec text may bring further arguments, such as a pixel format.
    EXPECT_TRUE(Shell("ffmpeg -v error " + VideoSource(32, 24, 15, frames) + " " + AudioSource(8000, frames / 15.0) +
                      " -c:v " + videoCodec + " -c:a pcm_s16le " + Quote(path)));
    return path;
  }

  TempDir dir;
  kv::test::ScopedAviSeams seams;
  std::vector<PAVISTREAM> held_;
};

TEST_F(Saving, AnUneditedClipIsCopiedAsItIs) {
  const std::string in = Clip("in.avi", "rawvideo -pix_fmt bgr24");
  std::vector<PAVISTREAM> streams = OpenEditable(in);
  ASSERT_EQ(streams.size(), 2u);
  // A key-frame interval, a quality and a data rate are set, but no compressor is named, so the
  // frames must still come through untouched.
  AVICOMPRESSOPTIONS video = Options(streamtypeVIDEO, 0, 7, DWORD(-1), 153000,
                                     AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE | AVICOMPRESSF_VALID);
  Bytes audioFormat = FormatOf(streams[1]);
  // The audio format is the stream's own, so nothing needs converting. The interleave count of 5
  // goes without AVICOMPRESSF_INTERLEAVE, and the index order checked below expects it to have no
  // effect.
  AVICOMPRESSOPTIONS audio = Options(streamtypeAUDIO, 0, 0, 0, 0, AVICOMPRESSF_VALID, audioFormat.data(),
                                     static_cast<DWORD>(audioFormat.size()), 5);
  LPAVICOMPRESSOPTIONS options[] = {&video, &audio};
  const std::string out = dir / "out.avi";
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 2, streams.data(), options), AVIERR_OK);
  EXPECT_EQ(Probe(out, "v", "nb_read_frames"), "10");
  EXPECT_EQ(Probe(out, "v", "codec_name"), Probe(in, "v", "codec_name"));
  EXPECT_EQ(FfmpegFrames(out), FfmpegFrames(in));
  EXPECT_EQ(FfmpegSamples(out, "s16le"), FfmpegSamples(in, "s16le"));
  Ref<IAVIStream> v;
  ASSERT_EQ(AVIStreamOpenFromFile(&v, out.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  EXPECT_EQ(FormatOf(v), FormatOf(streams[0]));  // the very format, top-down rows and all
  EXPECT_EQ(ReadAll(v), ReadAll(streams[0]));
  // Without interleave each stream is written whole, one after the other.
  std::vector<std::string> order = IndexOrder(ReadFile(out));
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "00db");
  EXPECT_EQ(order.back(), "01wb");
  Seed("riff", "saved.avi", ReadFile(out));
}

TEST_F(Saving, InterleavedStreamsAlternate) {
  const std::string in = Clip("in.avi", "rawvideo -pix_fmt bgr24", 6);
  std::vector<PAVISTREAM> streams = OpenEditable(in);
  AVICOMPRESSOPTIONS video = Options(streamtypeVIDEO);
  AVICOMPRESSOPTIONS audio =
      Options(streamtypeAUDIO, 0, 0, 0, 0, AVICOMPRESSF_INTERLEAVE | AVICOMPRESSF_VALID, nullptr, 0, 2);
  const std::string out = dir / "out.avi";
  ASSERT_EQ(AVISave(out.c_str(), nullptr, nullptr, 2, streams[0], &video, streams[1], &audio), AVIERR_OK);
  // Audio leads each group: six frames at an interleave of 2 give three rounds of one 01wb and two
  // 00db.
  EXPECT_EQ(IndexOrder(ReadFile(out)),
            (std::vector<std::string>{"01wb", "00db", "00db", "01wb", "00db", "00db", "01wb", "00db", "00db"}));
  EXPECT_EQ(FfmpegSamples(out, "s16le"), FfmpegSamples(in, "s16le"));
  EXPECT_EQ(FfmpegFrames(out), FfmpegFrames(in));
}

TEST_F(Saving, SegmentsOfAnotherFormatAreDecodedAndWrittenUncompressed) {
  const std::string wide = Clip("rgb.avi", "rawvideo -pix_fmt bgr24", 4);
  const std::string pal = Clip("pal.avi", "rawvideo -pix_fmt pal8", 4);
  std::vector<PAVISTREAM> a = OpenEditable(wide), b = OpenEditable(pal);
  LONG pos = 2, len = 0;
  // Frames 1 and 2 of the 8-bit clip go in at position 2, so the stream becomes a0 a1 b1 b2 a2 a3,
  // six frames in two formats.
  ASSERT_EQ(EditStreamPaste(a[0], &pos, &len, b[0], 1, 2), AVIERR_OK);
  // What the edited stream shows, frame by frame in 24 bits.
  Bytes expected;
  PGETFRAME frames = AVIStreamGetFrameOpen(a[0], reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT));
  for (LONG f = 0; f < 6; ++f) Append(expected, DibToTopDown(AVIStreamGetFrame(frames, f)));
  AVIStreamGetFrameClose(frames);
  const std::string out = dir / "out.avi";
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, a.data(), nullptr), AVIERR_OK);
  Ref<IAVIStream> v;
  ASSERT_EQ(AVIStreamOpenFromFile(&v, out.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  Bytes format = FormatOf(v);
  ASSERT_EQ(format.size(), 40u);
  EXPECT_EQ(reinterpret_cast<BITMAPINFOHEADER*>(format.data())->biBitCount, 24);
  EXPECT_EQ(FfmpegFrames(out), expected);
  EXPECT_EQ(Probe(out, "v", "nb_read_frames"), "6");
  for (const std::string& id : IndexOrder(ReadFile(out))) EXPECT_EQ(id, "00db");
}

TEST_F(Saving, FramesOfAFixedSizeStreamBecomeFramesOfTheirOwnSize) {
  // An 8-bit stream whose header gives every sample the size of one frame, then 24-bit frames.
  auto write = [&](const std::string& name, uint16_t bits, uint32_t sampleSize) {
    // Two rows, each padded to 4 bytes: 4 pixels at 8 bits give 4 x 2 = 8, and at 24 bits 12 x 2 =
    // 24.
    const uint32_t size = static_cast<uint32_t>(WIDTHBYTES(4 * bits) * 2);
    Bytes movi = Id("movi"), idx, format = Bih({.width = 4, .bits = bits});
    if (bits == 8) Append(format, Zeros(1024));
    for (int i = 0; i < 2; ++i) {
      // Written before the chunk is appended, so that movi.size() is the chunk's own offset,
      // counted from the 'movi' id: 4 for the first, then 4 + 8 + 8 = 20 for the second 8-bit
      // frame.
      Append(idx, Idx1Entry("00db", 0x10, static_cast<uint32_t>(movi.size()), size));
      Append(movi, Chunk("00db", Bytes(size, static_cast<uint8_t>(i))));
    }
    // The stream header keeps its default length of 0, so only movi and idx1 tell that there are
    // two frames.
    WriteFile(dir / name,
              List("RIFF", "AVI ",
                   {List("LIST", "hdrl",
                         {Avih(1), List("LIST", "strl", {Strh({.sampleSize = sampleSize}), Chunk("strf", format)})}),
                    Chunk("LIST", movi), Chunk("idx1", idx)}));
    return dir / name;
  };
  std::vector<PAVISTREAM> a = OpenEditable(write("eight.avi", 8, 8)), b = OpenEditable(write("rgb.avi", 24, 0));
  LONG pos = 1, len = 0;
  // A length of -1 pastes the whole of the other stream, giving 1 + 2 + 1 = 4 frames.
  ASSERT_EQ(EditStreamPaste(a[0], &pos, &len, b[0], 0, -1), AVIERR_OK);
  const std::string out = dir / "out.avi";
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, a.data(), nullptr), AVIERR_OK);
  Ref<IAVIStream> v;
  ASSERT_EQ(AVIStreamOpenFromFile(&v, out.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(v), 4);
  // Zero means that samples carry their own sizes. The 8 bytes stated in the source's header would
  // not fit the 24-byte frames written here.
  EXPECT_EQ(InfoOf(v).dwSampleSize, 0u);
  EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(FormatOf(v).data())->biBitCount, 24);
  EXPECT_EQ(Probe(out, "v", "nb_read_frames"), "4");
}

TEST_F(Saving, ACutBeforeAKeyFrameIsNotCopied) {
  const std::string in = dir / "cvid.avi";
  ASSERT_TRUE(Shell("ffmpeg -v error " + VideoSource(32, 24, 15, 8) + " -c:v cinepak -g 4 " + Quote(in)));
  std::vector<PAVISTREAM> s = OpenEditable(in);
  LONG start = 0, length = 2;
  Ref<IAVIStream> piece;
  ASSERT_EQ(EditStreamCut(s[0], &start, &length, &piece), AVIERR_OK);  // now starts at source frame 2
  const std::string out = dir / "out.avi";
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, s.data(), nullptr), AVIERR_OK);
  // Source frame 2 builds on frames that the cut removed, so its compressed data could not be
  // decoded alone. The remaining pictures are decoded and stored raw instead.
  EXPECT_EQ(Probe(out, "v", "codec_name"), "rawvideo");
  Bytes all = FfmpegFrames(in), saved = FfmpegFrames(out);
  EXPECT_EQ(saved, Bytes(all.begin() + 2 * 32 * 24 * 3, all.end()));
  // Cut at a key frame, the compressed frames are copied.
  start = 0;
  length = 2;
  // Removing two more frames brings source frame 4, a key frame under -g 4, to the front, so
  // decoding can start there.
  ASSERT_EQ(EditStreamCut(s[0], &start, &length, &piece), AVIERR_OK);
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, s.data(), nullptr), AVIERR_OK);
  EXPECT_EQ(Probe(out, "v", "codec_name"), "cinepak");
  EXPECT_EQ(FfmpegFrames(out), Bytes(all.begin() + 4 * 32 * 24 * 3, all.end()));
}

TEST_F(Saving, ChosenCompressorsAndKeyFrames) {
  // Smooth pictures, which lossy compressors keep well.
  const std::string in = dir / "in.avi";
  ASSERT_TRUE(
      Shell("ffmpeg -v error -f lavfi -i 'gradients=size=32x24:rate=15:speed=0.05:n=2:seed=1' -frames:v 9 "
            "-c:v rawvideo -pix_fmt bgr24 " +
            Quote(in)));
  std::vector<PAVISTREAM> s = OpenEditable(in);
  const Bytes source = FfmpegFrames(in);
  struct Case {
    DWORD fcc;
    const char* codec;
    DWORD keyEvery;
  };
  for (const Case& c :
       {Case{mmioFOURCC('M', 'J', 'P', 'G'), "mjpeg", 0}, Case{mmioFOURCC('c', 'v', 'i', 'd'), "cinepak", 3},
        Case{mmioFOURCC('M', 'S', 'V', 'C'), "msvideo1", 4}}) {
    SCOPED_TRACE(c.codec);
    // Quality 10000 is the top of the scale. The MJPEG case goes without the key-frame flag, as
    // its pictures each stand alone.
    AVICOMPRESSOPTIONS video =
        Options(streamtypeVIDEO, c.fcc, c.keyEvery, 10000, 0, c.keyEvery ? AVICOMPRESSF_KEYFRAMES : 0u);
    LPAVICOMPRESSOPTIONS options[] = {&video};
    const std::string out = dir / (std::string(c.codec) + ".avi");
    ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, s.data(), options), AVIERR_OK);
    EXPECT_EQ(Probe(out, "v", "codec_name"), c.codec);
    EXPECT_EQ(Probe(out, "v", "nb_read_frames"), "9");
    EXPECT_GE(Psnr(FfmpegFrames(out), source), 25.0);  // a lost or misplaced picture scores far below
    Ref<IAVIStream> v;
    ASSERT_EQ(AVIStreamOpenFromFile(&v, out.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
    if (c.keyEvery) {
      // Key frames fall on multiples of the interval: 0, 3 and 6 for cinepak, 0, 4 and 8 for
      // msvideo1.
      for (LONG f = 0; f < 9; ++f) EXPECT_EQ(AVIStreamIsKeyFrame(v, f), f % LONG(c.keyEvery) == 0) << f;
    }
    // The layer decodes what it wrote as ffmpeg does.
    PGETFRAME frames = AVIStreamGetFrameOpen(v, reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT));
    ASSERT_NE(frames, nullptr);
    Bytes ours;
    for (LONG f = 0; f < 9; ++f) Append(ours, DibToTopDown(AVIStreamGetFrame(frames, f)));
    AVIStreamGetFrameClose(frames);
    EXPECT_GE(Psnr(ours, FfmpegFrames(out)), 40.0);
  }
}

TEST_F(Saving, ADataRateLowersTheQuality) {
  const std::string in = dir / "in.avi";
  ASSERT_TRUE(
      Shell("ffmpeg -v error -f lavfi -i testsrc2=size=64x48:rate=15:duration=1.9 -c:v rawvideo -pix_fmt bgr24 " +
            Quote(in)));
  std::vector<PAVISTREAM> s = OpenEditable(in);
  // Both runs write the same path, so the size is read in here, before the next save replaces the
  // file. Only the flag and the rate differ between them.
  auto saved = [&](DWORD flags, DWORD bytesPerSecond) {
    AVICOMPRESSOPTIONS video =
        Options(streamtypeVIDEO, mmioFOURCC('M', 'J', 'P', 'G'), 0, 10000, bytesPerSecond, flags);
    LPAVICOMPRESSOPTIONS options[] = {&video};
    const std::string out = dir / "out.avi";
    EXPECT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, s.data(), options), AVIERR_OK);
    return ReadFile(out).size();
  };
  // The limit allows 600 bytes for each of 15 frames a second, 9000 in all; the first run sets no
  // limit.
  const size_t free = saved(0, 0), limited = saved(AVICOMPRESSF_DATARATE, 15 * 600);
  EXPECT_LT(limited * 2, free);
}

TEST_F(Saving, ProgressRunsUpToAHundredAndAnAnswerStopsIt) {
  const std::string in = Clip("in.avi", "rawvideo -pix_fmt bgr24", 10);
  std::vector<PAVISTREAM> s = OpenEditable(in);
  // AVISAVECALLBACK is a plain function pointer, so the lambda cannot capture and reaches its
  // state through static locals. These outlive a run of the test and are therefore set afresh
  // below.
  static std::vector<int> seen;
  static int stopAt;
  seen.clear();
  // Above any percentage, so the first save is not told to stop.
  stopAt = 1000;
  AVISAVECALLBACK callback = [](int percent) -> LONG {
    seen.push_back(percent);
    return percent >= stopAt ? 1 : 0;
  };
  const std::string out = dir / "out.avi";
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, callback, 2, s.data(), nullptr), AVIERR_OK);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  seen.clear();
  stopAt = 50;
  EXPECT_EQ(AVISaveV(out.c_str(), nullptr, callback, 2, s.data(), nullptr), AVIERR_USERABORT);
  // The save ends once the callback answers 1, at 50 or later, so the closing 100 is not reported.
  EXPECT_GE(seen.back(), 50);
  EXPECT_LT(seen.back(), 100);
}

TEST_F(Saving, AudioAloneIntoAWaveFile) {
  const std::string in = Clip("in.avi", "rawvideo -pix_fmt bgr24", 6);
  std::vector<PAVISTREAM> s = OpenEditable(in);
  const std::string out = dir / "out.wav";
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, &s[1], nullptr), AVIERR_OK);
  EXPECT_EQ(Capture("sox " + Quote(out) + " -t raw -"), FfmpegSamples(in, "s16le"));
  // A wave file holds no video, and this layer converts no audio.
  EXPECT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, &s[0], nullptr), AVIERR_UNSUPPORTED);
  Bytes other = Pcm(2, 8000, 16);
  AVICOMPRESSOPTIONS audio = Options(streamtypeAUDIO, 0, 0, 0, 0, AVICOMPRESSF_VALID, other.data(), 16);
  LPAVICOMPRESSOPTIONS options[] = {&audio};
  EXPECT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 1, &s[1], options), AVIERR_UNSUPPORTED);
  // No handler is registered for this extension, and a file still to be written has no content to
  // go by.
  EXPECT_EQ(AVISaveV((dir / "x.nohandler").c_str(), nullptr, nullptr, 1, &s[1], nullptr), REGDB_E_CLASSNOTREG);
}

// A handler that records the calls AVISave makes.
class RecordingFile final : public IAVIFile, public IAVIStream {
 public:
  // A static list, because the object deletes itself on its last release and the log is read
  // afterwards.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    // Both bases derive from IUnknown, so a plain conversion would be ambiguous. Requests for
    // IUnknown go through IAVIFile and so get the same pointer each time.
    if (riid == IID_IUnknown || riid == IID_IAVIFile) {
      *ppv = static_cast<IAVIFile*>(this);
    } else if (riid == IID_IAVIStream) {
      *ppv = static_cast<IAVIStream*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      Log().push_back("Release");
      delete this;
    }
    return n;
  }
  STDMETHODIMP Open(LPCSTR, UINT mode) override {
    Log().push_back("Open " + std::to_string(mode));
    return AVIERR_OK;
  }
  STDMETHODIMP Info(AVIFILEINFO*, LONG) override { return AVIERR_OK; }
  STDMETHODIMP GetStream(PAVISTREAM*, DWORD, LONG) override { return AVIERR_NODATA; }
  // The object serves as its own stream. File and stream references share one count, so the log
  // shows a single Release, once both have been let go.
  STDMETHODIMP CreateStream(PAVISTREAM* pp, AVISTREAMINFO* psi) override {
    Log().push_back("CreateStream " + std::string(reinterpret_cast<char*>(&psi->fccType), 4));
    info_ = *psi;
    AddRef();
    *pp = this;
    return AVIERR_OK;
  }
  STDMETHODIMP Save(LPCSTR, AVICOMPRESSOPTIONS*, AVISAVECALLBACK) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG*) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP EndRecord() override { return AVIERR_OK; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Create(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG) override {
    *psi = info_;
    return AVIERR_OK;
  }
  STDMETHODIMP_(LONG) FindSample(LONG, LONG) override { return -1; }
  STDMETHODIMP ReadFormat(LONG, LPVOID, LONG*) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP SetFormat(LONG, LPVOID, LONG cb) override {
    Log().push_back("SetFormat " + std::to_string(cb));
    return AVIERR_OK;
  }
  STDMETHODIMP Read(LONG, LONG, LPVOID, LONG, LONG*, LONG*) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Write(LONG start, LONG samples, LPVOID, LONG cb, DWORD flags, LONG*, LONG*) override {
    Log().push_back("Write " + std::to_string(start) + " " + std::to_string(samples) + " " + std::to_string(cb) +
                    ((flags & AVIIF_KEYFRAME) ? " key" : ""));
    return AVIERR_OK;
  }
  STDMETHODIMP Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }

 private:
  ULONG refs_ = 0;
  AVISTREAMINFO info_{};
};

class RecordingFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  // The factory is a static object in its test, so the counts are constants and nothing is
  // deleted.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(LPUNKNOWN, REFIID riid, LPVOID* ppv) override {
    auto* f = new RecordingFile;
    // Holds a temporary reference: the count goes to 1, to 2 after a successful query, then back
    // to 1 for the caller. If the query fails, the same Release drops it to 0 and frees the
    // object.
    f->AddRef();
    HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

constexpr CLSID kRecording = {0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x88}};

TEST_F(Saving, HandlersSeeThePlatformsOrderOfCalls) {
  static RecordingFactory factory;
  DWORD cookie;
  ASSERT_EQ(CoRegisterClassObject(kRecording, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  char clsid[GUID_STRING_LENGTH + 1];
  StringFromGUID2(kRecording, clsid, sizeof clsid);
  // Ties the extension to the class, so that saving to frames.rec finds the factory registered
  // above.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, AVIFILE_EXTENSIONS_KEY "\\REC", REG_SZ, clsid, 0), ERROR_SUCCESS);
  const std::string in = dir / "in.avi";
  ASSERT_TRUE(Shell("ffmpeg -v error " + VideoSource(4, 2, 15, 3) + " -c:v rawvideo -pix_fmt bgr24 " + Quote(in)));
  std::vector<PAVISTREAM> s = OpenEditable(in);
  RecordingFile::Log().clear();
  ASSERT_EQ(AVISaveV((dir / "frames.rec").c_str(), nullptr, nullptr, 1, s.data(), nullptr), AVIERR_OK);
  // Each 4 x 2 frame has rows of 12 bytes, 24 in all, and is written on its own as a key frame; 40
  // is the bare header. Release has to come last, after all frames.
  EXPECT_EQ(RecordingFile::Log(), (std::vector<std::string>{"Open " + std::to_string(OF_CREATE | OF_READWRITE),
                                                            "CreateStream vids", "SetFormat 40", "Write 0 1 24 key",
                                                            "Write 1 1 24 key", "Write 2 1 24 key", "Release"}));
  CoRevokeClassObject(cookie);
}

TEST_F(Saving, SaveOptionsAnswerThroughTheSeamAndAreFreed) {
  const std::string in = Clip("in.avi", "rawvideo -pix_fmt bgr24", 2);
  std::vector<PAVISTREAM> s = OpenEditable(in);
  AVICOMPRESSOPTIONS a{}, b{};
  LPAVICOMPRESSOPTIONS records[] = {&a, &b};
  // Without an answer the dialog comes up; its Cancel leaves the records.
  bool cancelled = false;
  kv::test::SetModalHook([&](HWND dlg) {
    if (!cancelled) cancelled = PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(AVISaveOptions(nullptr, ICMF_CHOOSE_KEYFRAME, 2, s.data(), records));
  // The hook refers to a local by reference, so it must be gone before that local is.
  kv::test::SetModalHook(nullptr);
  EXPECT_TRUE(cancelled);
  kv::test::SaveOptionsAnswer refuse;
  refuse.accept = FALSE;
  kv::test::AnswerSaveOptions(refuse);
  EXPECT_FALSE(AVISaveOptions(nullptr, 7, 2, s.data(), records));
  EXPECT_EQ(a.fccHandler, 0u);
  AVICOMPRESSOPTIONS chosen =
      Options(streamtypeVIDEO, mmioFOURCC('M', 'J', 'P', 'G'), 5, 9000, 0, AVICOMPRESSF_KEYFRAMES);
  kv::test::SaveOptionsAnswer accept;
  accept.accept = TRUE;
  accept.options = {chosen, Options(streamtypeAUDIO)};
  accept.formats = {{}, Pcm(1, 8000, 16)};
  kv::test::AnswerSaveOptions(accept);
  ASSERT_TRUE(AVISaveOptions(nullptr, 7, 2, s.data(), records));
  ASSERT_EQ(kv::test::SaveOptionsCalls().size(), 1u);
  EXPECT_EQ(kv::test::SaveOptionsCalls()[0].flags, 7u);
  EXPECT_EQ(a.fccHandler, mmioFOURCC('M', 'J', 'P', 'G'));
  ASSERT_NE(b.lpFormat, nullptr);
  EXPECT_EQ(b.cbFormat, 16u);
  // Fetched while the pointer is still there, since the free call below sets lpFormat to null.
  HGLOBAL block = GlobalHandle(b.lpFormat);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(AVISaveOptionsFree(2, records), AVIERR_OK);
  EXPECT_EQ(b.lpFormat, nullptr);
  EXPECT_EQ(b.cbFormat, 0u);
  EXPECT_EQ(GlobalSize(block), 0u);                      // freed
  EXPECT_EQ(AVISaveOptionsFree(2, records), AVIERR_OK);  // a second call frees nothing twice
}

TEST_F(Saving, TheFilterListsTheRegisteredHandlers) {
  constexpr CLSID kReadOnly = {0x99990000, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
  char clsid[GUID_STRING_LENGTH + 1];
  StringFromGUID2(kReadOnly, clsid, sizeof clsid);
  // Three entries describe the handler: extension to class, class to description, and a value of 1
  // under AVIFile, with which it is expected in the list for opening but not in the one for
  // saving.
  RegSetValue(HKEY_CLASSES_ROOT, AVIFILE_EXTENSIONS_KEY "\\ROM", REG_SZ, clsid, 0);
  RegSetValue(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + clsid).c_str(), REG_SZ, "Read Only Files", 0);
  RegSetValue(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + clsid + "\\AVIFile").c_str(), REG_SZ, "1", 0);
  auto entries = [](BOOL saving) {
    char buf[2048];
    EXPECT_EQ(AVIBuildFilter(buf, sizeof buf, saving), AVIERR_OK);
    std::vector<std::string> out;
    // The filter is a run of null-terminated strings closed by an empty one; each step skips a
    // string and its terminator.
    for (const char* p = buf; *p; p += std::strlen(p) + 1) out.push_back(p);
    return out;
  };
  std::vector<std::string> save = entries(TRUE), open = entries(FALSE);
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  EXPECT_TRUE(has(save, "AVI Files (*.avi)") && has(save, "*.avi"));
  EXPECT_TRUE(has(save, "Wave Files (*.wav)") && has(save, "*.wav"));
  EXPECT_FALSE(has(save, "*.rom"));
  EXPECT_TRUE(has(open, "*.rom"));
  EXPECT_EQ(open.front(), "All multimedia files");
  // Descriptions and patterns come in pairs, so the count is even and the last description stands
  // at size - 2.
  EXPECT_EQ(save.size() % 2, 0u);
  EXPECT_EQ(save[save.size() - 2], "All Files (*.*)");
  char small[16];
  EXPECT_EQ(AVIBuildFilter(small, sizeof small, TRUE), AVIERR_BUFFERTOOSMALL);
  // On failure the buffer holds an empty string rather than a cut-off list.
  EXPECT_EQ(small[0], '\0');
}

}  // namespace
}  // namespace kv::avitest
