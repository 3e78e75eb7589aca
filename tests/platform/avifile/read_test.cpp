// Files that the peers write open with the right streams, formats and lengths; frames and samples
// equal what ffmpeg decodes from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/avifile/avifile.h"
#include "tests/platform/avifile/peer.h"
#include "tests/platform/avifile/riff_builder.h"

namespace kv::avitest {
namespace {

// Has ffmpeg and sox write small AVI and WAV files into a temporary folder, opens them through the
// AVIFile calls, and checks headers, formats, frames, samples, key frames and times against the
// peers' reading or worked numbers. The library is initialised once before the suite and closed
// once after it. Frames are turned into top-down 24-bit rows, the layout ffmpeg is asked for, so
// that plain byte comparison works; compressed video is judged by signal-to-noise ratio instead.
class PeerFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AVIFileInit(); }
  static void TearDownTestSuite() { AVIFileExit(); }
  TempDir dir;
};

// Length counts frames for video and, for audio, sample instants across all channels: 0.4 s at
// 11025 Hz is 4410, mono or stereo. Video leaves channels at 0, and the test does not look at it.
struct Expect {
  DWORD type;
  LONG length;
  WORD bits;      // video depth or audio sample bits
  WORD channels;  // audio
};

struct PeerCase {
  const char* name;
  const char* file;
  std::string args;
  std::vector<Expect> streams;
};

// Expected audio lengths are rate times seconds, so 8000 Hz for 0.5 s gives 4000. Streams are
// listed in file order, since the test fetches them by index.
std::vector<PeerCase> Cases() {
  const std::string video = VideoSource(32, 24, 15, 6);
  return {
      {"bgr24", "v.avi", video + " -c:v rawvideo -pix_fmt bgr24", {{streamtypeVIDEO, 6, 24, 0}}},
      {"pal8", "p.avi", video + " -c:v rawvideo -pix_fmt pal8", {{streamtypeVIDEO, 6, 8, 0}}},
      {"u8 mono", "m.avi", AudioSource(8000, 0.5) + " -c:a pcm_u8", {{streamtypeAUDIO, 4000, 8, 1}}},
      {"s16 stereo", "s.avi", AudioSource(11025, 0.4) + " -ac 2 -c:a pcm_s16le", {{streamtypeAUDIO, 4410, 16, 2}}},
      {"u8 stereo", "ms.avi", AudioSource(8000, 0.3) + " -ac 2 -c:a pcm_u8", {{streamtypeAUDIO, 2400, 8, 2}}},
      {"s16 mono", "sm.avi", AudioSource(22050, 0.2) + " -c:a pcm_s16le", {{streamtypeAUDIO, 4410, 16, 1}}},
      {"video and audio",
       "va.avi",
       video + " " + AudioSource(8000, 0.4) + " -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le",
       {{streamtypeVIDEO, 6, 24, 0}, {streamtypeAUDIO, 3200, 16, 1}}},
      {"wav u8 mono", "m.wav", AudioSource(8000, 0.25) + " -c:a pcm_u8", {{streamtypeAUDIO, 2000, 8, 1}}},
      {"wav s16 stereo", "s.wav", AudioSource(22050, 0.2) + " -ac 2 -c:a pcm_s16le", {{streamtypeAUDIO, 4410, 16, 2}}},
  };
}

TEST_F(PeerFiles, OpenWithTheirStreamsFormatsAndData) {
  for (const PeerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.file;
    ASSERT_TRUE(Shell("ffmpeg -v error -y " + c.args + " " + Quote(path)));
    Seed("riff", std::string(c.name) + ".riff", ReadFile(path));
    Ref<IAVIFile> file;
    ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    AVIFILEINFO fi{};
    ASSERT_EQ(AVIFileInfo(file, &fi, AVIFILEINFO_PLATFORM_SIZE), AVIERR_OK);
    ASSERT_EQ(fi.dwStreams, c.streams.size());
    for (size_t i = 0; i < c.streams.size(); ++i) {
      const Expect& e = c.streams[i];
      Ref<IAVIStream> s;
      // A type of 0 accepts every stream, so the index counts video and audio together.
      ASSERT_EQ(AVIFileGetStream(file, &s, 0, static_cast<LONG>(i)), AVIERR_OK);
      AVISTREAMINFO si = InfoOf(s);
      EXPECT_EQ(si.fccType, e.type);
      EXPECT_EQ(AVIStreamStart(s), 0);
      EXPECT_EQ(AVIStreamLength(s), e.length);
      Bytes format = FormatOf(s);
      if (e.type == streamtypeVIDEO) {
        ASSERT_GE(format.size(), sizeof(BITMAPINFOHEADER));
        auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
        EXPECT_EQ(bih->biWidth, 32);
        EXPECT_EQ(std::abs(bih->biHeight), 24);
        EXPECT_EQ(bih->biBitCount, e.bits);
        // For 24 bits the format is the 40-byte header alone; 8 bits adds 256 colours of 4 bytes,
        // 1064 in all.
        EXPECT_EQ(format.size(), 40u + (e.bits == 8 ? 1024 : 0));
        EXPECT_EQ(fi.dwWidth, 32u);
        EXPECT_EQ(fi.dwHeight, 24u);
        // Every frame, decoded to 24 bits, is ffmpeg's.
        Bytes expected = FfmpegFrames(path);
        ASSERT_EQ(expected.size(), size_t{32 * 24 * 3} * e.length);
        // The flag value passed in place of a header pointer asks for a display format, so the
        // 8-bit clip is compared as 24 bits too, the one depth DibToTopDown takes.
        PGETFRAME frames = AVIStreamGetFrameOpen(s, reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT));
        ASSERT_NE(frames, nullptr);
        for (LONG f = 0; f < e.length; ++f) {
          void* dib = AVIStreamGetFrame(frames, f);
          ASSERT_NE(dib, nullptr) << f;
          Bytes got = DibToTopDown(dib);
          EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin() + f * 32 * 24 * 3)) << "frame " << f;
        }
        EXPECT_EQ(AVIStreamGetFrame(frames, e.length), nullptr);
        EXPECT_EQ(AVIStreamGetFrame(frames, -1), nullptr);
        AVIStreamGetFrameClose(frames);
      } else {
        ASSERT_GE(format.size(), sizeof(PCMWAVEFORMAT));
        auto* wf = reinterpret_cast<const PCMWAVEFORMAT*>(format.data());
        EXPECT_EQ(wf->wf.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(wf->wBitsPerSample, e.bits);
        EXPECT_EQ(wf->wf.nChannels, e.channels);
        // For PCM one stream sample is a whole block, for example 4 bytes for 16-bit stereo.
        EXPECT_EQ(si.dwSampleSize, wf->wf.nBlockAlign);
        EXPECT_EQ(ReadAll(s), FfmpegSamples(path, e.bits == 8 ? "u8" : "s16le"));
      }
    }
  }
}

TEST_F(PeerFiles, PalettedFramesKeepTheirDepthAndPalette) {
  const std::string path = dir / "p.avi";
  ASSERT_TRUE(Shell("ffmpeg -v error " + VideoSource(32, 24, 15, 2) + " -c:v rawvideo -pix_fmt pal8 " + Quote(path)));
  Ref<IAVIStream> s;
  ASSERT_EQ(AVIStreamOpenFromFile(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  Bytes format = FormatOf(s);
  PGETFRAME frames = AVIStreamGetFrameOpen(s, nullptr);
  ASSERT_NE(frames, nullptr);
  auto* dib = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, 1));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->biBitCount, 8);
  EXPECT_GT(dib->biHeight, 0);  // bottom-up, whatever the file had
  EXPECT_EQ(dib->biSizeImage, 32u * 24u);
  // The colour table is the file's.
  const uint32_t colours = dib->biClrUsed ? dib->biClrUsed : 256;
  // A zero biClrUsed stands for the full 256 entries of an 8-bit image. The bound keeps the
  // comparison below within 1024 bytes.
  ASSERT_LE(colours, 256u);
  EXPECT_EQ(std::memcmp(dib + 1, format.data() + 40, colours * 4), 0);
  AVIStreamGetFrameClose(frames);
}

TEST_F(PeerFiles, SoxWavesOpenAsOneStreamFiles) {
  const std::string path = dir / "sox.wav";
  ASSERT_TRUE(Shell("sox -n -r 11025 -b 16 -c 2 " + Quote(path) + " synth 0.1 sine 440 2>/dev/null"));
  Ref<IAVIFile> file;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
  Ref<IAVIStream> s;
  ASSERT_EQ(AVIFileGetStream(file, &s, streamtypeAUDIO, 0), AVIERR_OK);
  Bytes samples = Capture("sox " + Quote(path) + " -t raw -");
  EXPECT_EQ(ReadAll(s), samples);
  // Two channels of 2 bytes make 4 bytes a sample.
  EXPECT_EQ(static_cast<size_t>(AVIStreamLength(s)) * 4, samples.size());
  Ref<IAVIStream> none;
  EXPECT_EQ(AVIFileGetStream(file, &none, streamtypeVIDEO, 0), AVIERR_NODATA);
  EXPECT_EQ(AVIFileGetStream(file, &none, 0, 1), AVIERR_NODATA);
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(PeerFiles, HandlersAreFoundByExtensionThenContent) {
  const std::string avi = dir / "clip.avi";
  ASSERT_TRUE(Shell("ffmpeg -v error " + VideoSource(32, 24, 15, 2) + " -c:v rawvideo -pix_fmt bgr24 " + Quote(avi)));
  const std::string wav = dir / "tone.wav";
  ASSERT_TRUE(Shell("ffmpeg -v error " + AudioSource(8000, 0.1) + " -c:a pcm_u8 " + Quote(wav)));
  // The copies separate the two ways of look-up: clip.dat and noext are recognised by their
  // content, while wrong.avi puts wave data behind an extension that has a handler of its own.
  std::filesystem::copy_file(avi, dir / "clip.dat");
  std::filesystem::copy_file(wav, dir / "noext");
  std::filesystem::copy_file(wav, dir / "wrong.avi");
  // Twelve bytes is as long as a RIFF id, size and form type together, so the text is refused for
  // its content and not for being short.
  WriteFile(dir / "text.dat", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'});
  struct Case {
    std::string name;
    HRESULT expected;
    DWORD firstType;
  };
  const Case cases[] = {
      {"clip.avi", AVIERR_OK, streamtypeVIDEO}, {"clip.dat", AVIERR_OK, streamtypeVIDEO},  // RIFF 'AVI '
      {"noext", AVIERR_OK, streamtypeAUDIO},                                               // RIFF 'WAVE'
      {"wrong.avi", AVIERR_BADFORMAT, 0},                                                  // the extension wins
      {"text.dat", REGDB_E_CLASSNOTREG, 0},     {"missing.dat", AVIERR_FILEOPEN, 0},
      {"missing.avi", AVIERR_FILEOPEN, 0},
  };
  for (const Case& c : cases) {
    // Starts as a bogus non-null pointer, so that a failed open is seen to clear it.
    PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
    EXPECT_EQ(AVIFileOpen(&file, (dir / c.name).c_str(), OF_READ, nullptr), c.expected) << c.name;
    if (c.expected != AVIERR_OK) {
      EXPECT_EQ(file, nullptr) << c.name;
      continue;
    }
    Ref<IAVIStream> s;
    ASSERT_EQ(AVIFileGetStream(file, &s, 0, 0), AVIERR_OK);
    EXPECT_EQ(InfoOf(s).fccType, c.firstType) << c.name;
    // The stream is let go first; while it is held, the file's last release might not return 0.
    s.reset();
    EXPECT_EQ(AVIFileRelease(file), 0u);
  }
  // An explicit class id overrides the look-up.
  CLSID wavClass = CLSID_WAVFile;
  PAVIFILE file = nullptr;
  EXPECT_EQ(AVIFileOpen(&file, (dir / "clip.avi").c_str(), OF_READ, &wavClass), AVIERR_BADFORMAT);
  EXPECT_EQ(AVIFileOpen(&file, (dir / "wrong.avi").c_str(), OF_READ, &wavClass), AVIERR_OK);
  AVIFileRelease(file);
}

TEST_F(PeerFiles, KeyFramesAndTimes) {
  const std::string path = dir / "cvid.avi";
  ASSERT_TRUE(Shell("ffmpeg -v error " + VideoSource(32, 24, 15, 8) + " -c:v cinepak -g 3 " + Quote(path)));
  Ref<IAVIStream> s;
  ASSERT_EQ(AVIStreamOpenFromFile(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  ASSERT_EQ(AVIStreamLength(s), 8);
  // ffprobe's key flags, one per frame.
  Bytes flags = Capture("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " + Quote(path));
  std::vector<bool> key;
  // Each line of ffprobe's output starts with K for a key frame, so only the first character of a
  // line is read. A final line break adds no entry, because no character follows it.
  for (size_t i = 0; i < flags.size(); ++i)
    if (i == 0 || flags[i - 1] == '\n') key.push_back(flags[i] == 'K');
  ASSERT_EQ(key.size(), 8u);
  for (LONG f = 0; f < 8; ++f) {
    // Plain scans give the expected answers: the nearest key frame at or before f, and at or after
    // f, or -1 for none. With keys at 0, 3 and 6, frame 4 gives 3 and 6, and frame 7 gives 6 and
    // -1.
    LONG prev = -1, next = -1;
    for (LONG k = f; k >= 0; --k)
      if (key[k] && prev < 0) prev = k;
    for (LONG k = f; k < 8; ++k)
      if (key[k] && next < 0) next = k;
    EXPECT_EQ(AVIStreamFindSample(s, f, FIND_PREV | FIND_KEY), prev) << f;
    EXPECT_EQ(AVIStreamFindSample(s, f, FIND_NEXT | FIND_KEY), next) << f;
    EXPECT_EQ(AVIStreamIsKeyFrame(s, f), key[f]) << f;
    EXPECT_EQ(AVIStreamFindSample(s, f, FIND_PREV | FIND_ANY), f);
  }
  EXPECT_EQ(AVIStreamFindSample(s, 8, FIND_NEXT | FIND_KEY), -1);
  EXPECT_EQ(AVIStreamFindSample(s, -1, FIND_PREV | FIND_KEY), -1);
  EXPECT_EQ(AVIStreamFindSample(s, 5, FIND_PREV | FIND_FORMAT), 0);
  EXPECT_EQ(AVIStreamFindSample(s, 5, FIND_NEXT | FIND_FORMAT), -1);
  LONG size = 0;
  ASSERT_EQ(AVIStreamSampleSize(s, 3, &size), AVIERR_OK);
  // FIND_SIZE changes what is returned: the sample's size in bytes in place of its position.
  EXPECT_EQ(AVIStreamFindSample(s, 3, FIND_PREV | FIND_ANY | FIND_SIZE), size);

  // 15 frames a second: times round up so that they map back to their frames.
  const LONG cases[][2] = {{0, 0}, {1, 67}, {2, 134}, {7, 467}, {8, 534}, {9, 534}, {-3, 0}};
  // Frame 1 begins at 66.67 ms and is given as 67; 67 x 15 / 1000 = 1.005 leads back to 1, where
  // 66 gives 0.99 and so 0. Sample 9 is held to the end, 8 at 534 ms, and -3 to 0, so neither can
  // be mapped back.
  for (auto [sample, ms] : cases) {
    EXPECT_EQ(AVIStreamSampleToTime(s, sample), ms) << sample;
    if (sample >= 0 && sample <= 8) {
      EXPECT_EQ(AVIStreamTimeToSample(s, ms), sample) << ms;
    }
  }
  EXPECT_EQ(AVIStreamTimeToSample(s, 66), 0);
  EXPECT_EQ(AVIStreamTimeToSample(s, 100000), 8);
  EXPECT_EQ(AVIStreamSampleToTime(nullptr, 1), -1);
}

TEST_F(PeerFiles, AudioTimesRoundDown) {
  const std::string path = dir / "a.wav";
  ASSERT_TRUE(Shell("ffmpeg -v error " + AudioSource(8000, 0.5) + " -c:a pcm_s16le " + Quote(path)));
  Ref<IAVIStream> s;
  ASSERT_EQ(AVIStreamOpenFromFile(&s, path.c_str(), streamtypeAUDIO, 0, OF_READ, nullptr), AVIERR_OK);
  // Each row holds a sample, its time, and the sample that time leads back to. At 8 samples a
  // millisecond, sample 12 is 1.5 ms, cut to 1, and 1 ms is sample 8. The clip has 4000 samples,
  // so 5000 is held to 500 ms.
  const LONG cases[][3] = {{1, 0, 0}, {7, 0, 0}, {8, 1, 8}, {12, 1, 8}, {4000, 500, 4000}, {5000, 500, 4000}};
  for (auto [sample, ms, back] : cases) {
    EXPECT_EQ(AVIStreamSampleToTime(s, sample), ms) << sample;
    EXPECT_EQ(AVIStreamTimeToSample(s, ms), back) << ms;
  }
}

}  // namespace
}  // namespace kv::avitest

namespace kv::avitest {
namespace {

double PsnrOf(const Bytes& a, const Bytes& b) {
  // Unequal sizes, or no data at all, score 0, so a missing frame falls below the threshold
  // instead of being averaged away.
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  // Identical data would divide by zero, so it gets a fixed 99. If every byte were off by 1, the
  // score would be about 48.1.
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * a.size() / sum);
}

TEST_F(PeerFiles, CompressedFramesDecodeAsFfmpegDecodesThem) {
  for (const char* codec : {"mjpeg", "msvideo1", "cinepak"}) {
    SCOPED_TRACE(codec);
    const std::string path = dir / (std::string(codec) + ".avi");
    ASSERT_TRUE(Shell("ffmpeg -v error " + VideoSource(32, 24, 15, 5) + " -c:v " + codec + " " + Quote(path)));
    Seed("riff", std::string(codec) + ".avi", ReadFile(path));
    Ref<IAVIStream> s;
    ASSERT_EQ(AVIStreamOpenFromFile(&s, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
    ASSERT_EQ(AVIStreamLength(s), 5);
    PGETFRAME frames = AVIStreamGetFrameOpen(s, nullptr);
    ASSERT_NE(frames, nullptr);
    Bytes ours;
    for (LONG f = 0; f < 5; ++f) {
      auto* dib = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, f));
      ASSERT_NE(dib, nullptr) << f;
      EXPECT_EQ(dib->biCompression, static_cast<DWORD>(BI_RGB));
      Append(ours, DibToTopDown(dib));
    }
    AVIStreamGetFrameClose(frames);
    // Decoders may round differently, so equality is not asked. A score of 40 means a mean squared
    // error of about 6.5, or some 2.5 levels a byte.
    EXPECT_GE(PsnrOf(ours, FfmpegFrames(path)), 40.0);
  }
}

}  // namespace
}  // namespace kv::avitest
