// AVISaveOptions' dialog, headless through the modal hook: the streams' pages, choosing a
// compressor and the other options, OK and Cancel, refused values, the flags that offer key frames
// and data rates, the test seam that answers instead of it, and a save with the choice.
#include <cstring>
#include <functional>

#include "platform/avifile/avifile.h"
#include "platform/testsupport/avifile_seam.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "tests/platform/avifile/peer.h"
#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

using avitest::Quote;
using avitest::Ref;
using avitest::Shell;

constexpr int kStream = 101, kCompressor = 102, kQuality = 103, kKeyFrames = 104, kKeyFrameEvery = 105, kDataRate = 106,
              kDataRateKb = 107, kInterleave = 108, kInterleaveEvery = 109;

// Making the clip runs ffmpeg, so it happens once for the suite; each test then opens fresh
// streams and resets both option blocks in SetUp. A test passes a list of steps to Run, copies
// what it sees in the dialog into locals, and checks them and the options once the dialog has
// closed.
class SaveOptionsDialog : public UserTest {
 protected:
  static void SetUpTestSuite() {
    AVIFileInit();
    dir_ = new avitest::TempDir;
    clip_ = *dir_ / "in.avi";
    ASSERT_TRUE(Shell("ffmpeg -v error " + avitest::VideoSource(32, 24, 15, 6) + " " + avitest::AudioSource(8000, 0.4) +
                      " -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " + Quote(clip_)));
  }
  static void TearDownTestSuite() {
    delete dir_;
    AVIFileExit();
  }

  void SetUp() override {
    Ref<IAVIFile> file;
    ASSERT_EQ(AVIFileOpen(&file, clip_.c_str(), OF_READ, nullptr), AVIERR_OK);
    // A type of 0 counts streams of every type, so index 0 is the video and 1 the sound. The
    // streams keep the file alive after the local reference ends with SetUp.
    for (LONG i = 0; i < 2; ++i) ASSERT_EQ(AVIFileGetStream(file, &streams[i], 0, i), AVIERR_OK);
    // The engine's defaults (video: no recompression, key frames every 7, the stream's quality,
    // 153000 bytes a second; audio: its own format, interleaved every 5 frames).
    video = AVICOMPRESSOPTIONS{streamtypeVIDEO,
                               0,
                               7,
                               0xFFFFFFFF,
                               153000,
                               AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE | AVICOMPRESSF_VALID,
                               nullptr,
                               0,
                               nullptr,
                               0,
                               0};
    // audioFormat is left zero-filled: it isn't a usable format, just an address for the tests to
    // compare. The last value, 5, is the interleave interval.
    audio = AVICOMPRESSOPTIONS{
        streamtypeAUDIO,    0,       0, 0, 0, AVICOMPRESSF_INTERLEAVE | AVICOMPRESSF_VALID, &audioFormat,
        sizeof audioFormat, nullptr, 0, 5};
  }
  void TearDown() override {
    for (PAVISTREAM& s : streams)
      if (s) AVIStreamRelease(s), s = nullptr;
  }

  // Runs AVISaveOptions with the steps played one at a time whenever the dialog has read all
  // input; then Escape, so that a test that goes wrong ends.
  BOOL Run(UINT flags, std::vector<std::function<void(HWND)>> steps) {
    // The modal loop calls the hook again and again. While input is waiting the hook returns at
    // once, so the clicks of one step are handled before the next step runs. When the steps are
    // used up it presses Escape, at most 19 times, so a dialog that should have closed doesn't
    // hold up the test.
    size_t next = 0;
    int overrun = 0;
    SetModalHook([&](HWND dlg) {
      if (GetInputState()) return;
      if (next < steps.size())
        steps[next++](dlg);
      else if (++overrun < 20)
        PressKey(VK_ESCAPE);
    });
    LPAVICOMPRESSOPTIONS opts[] = {&video, &audio};
    BOOL ok = AVISaveOptions(nullptr, flags, 2, streams, opts);
    // The hook refers to locals of this function, so it must be gone before Run returns.
    SetModalHook(nullptr);
    EXPECT_EQ(next, steps.size());
    return ok;
  }

  static void ClickItem(HWND dlg, int id) { Click(ScreenPoint(GetDlgItem(dlg, id), 3, 3)); }
  static std::string Text(HWND dlg, int id) {
    char buf[128];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
  }
  static void Choose(HWND dlg, int combo, const char* text) {
    SendDlgItemMessage(dlg, combo, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)text);
    // CB_SELECTSTRING changes the selection without telling the parent, so the CBN_SELCHANGE that
    // a user's choice would cause is sent by hand. It uses the 16-bit layout: the id in wParam,
    // window and code packed in lParam.
    SendMessage(dlg, WM_COMMAND, combo, MAKELONG(HandleToWord(GetDlgItem(dlg, combo)), CBN_SELCHANGE));
  }

  static avitest::TempDir* dir_;
  static std::string clip_;
  PAVISTREAM streams[2] = {};
  WAVEFORMATEX audioFormat{};
  AVICOMPRESSOPTIONS video{}, audio{};
};

avitest::TempDir* SaveOptionsDialog::dir_ = nullptr;
std::string SaveOptionsDialog::clip_;

const UINT kAllChoices = ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_PREVIEW;

TEST_F(SaveOptionsDialog, ChoosingACompressorAndOptionsThenOk) {
  std::string streamText, compressorText, quality;
  bool interleaveEnabledForVideo = true;
  // Edits on the video page must survive the switch to the audio page, because OK comes after it
  // and the checks cover both blocks.
  BOOL ok = Run(kAllChoices, {
                                 [&](HWND dlg) {
                                   streamText = Text(dlg, kStream);
                                   compressorText = Text(dlg, kCompressor);
                                   quality = Text(dlg, kQuality);
                                   interleaveEnabledForVideo = IsWindowEnabled(GetDlgItem(dlg, kInterleave));
                                   Choose(dlg, kCompressor, "Motion JPEG");
                                   SetDlgItemText(dlg, kQuality, "50");
                                   SetDlgItemText(dlg, kKeyFrameEvery, "10");
                                   ClickItem(dlg, kDataRate);  // off
                                 },
                                 [&](HWND dlg) {
                                   Choose(dlg, kStream, "Audio 2");
                                   SetDlgItemText(dlg, kInterleaveEvery, "3");
                                 },
                                 [&](HWND dlg) { ClickItem(dlg, IDOK); },
                             });
  ASSERT_TRUE(ok);
  EXPECT_EQ(streamText, "Video 1");
  EXPECT_EQ(compressorText, "No Recompression");
  // The default of 0xFFFFFFFF is not a percentage, so the field is left empty.
  EXPECT_EQ(quality, "");  // the stream's own quality
  EXPECT_FALSE(interleaveEnabledForVideo);
  EXPECT_EQ(video.fccType, streamtypeVIDEO);
  EXPECT_EQ(video.fccHandler, mmioFOURCC('M', 'J', 'P', 'G'));
  // The page takes a percentage while the option counts to 10000: 50 becomes 5000.
  EXPECT_EQ(video.dwQuality, 5000u);
  EXPECT_EQ(video.dwKeyFrameEvery, 10u);
  EXPECT_EQ(video.dwFlags, (DWORD)(AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID));
  EXPECT_EQ(video.dwBytesPerSecond, 153000u);  // the rate is off, its value kept
  EXPECT_EQ(audio.dwInterleaveEvery, 3u);
  EXPECT_EQ(audio.dwFlags, (DWORD)(AVICOMPRESSF_INTERLEAVE | AVICOMPRESSF_VALID));
  EXPECT_EQ(audio.lpFormat, &audioFormat);  // the blocks stay the caller's

  // The choice drives the save: ffprobe reads Motion JPEG back.
  audio.lpFormat = nullptr;
  audio.cbFormat = 0;
  LPAVICOMPRESSOPTIONS opts[] = {&video, &audio};
  const std::string out = *dir_ / "out.avi";
  ASSERT_EQ(AVISaveV(out.c_str(), nullptr, nullptr, 2, streams, opts), AVIERR_OK);
  EXPECT_EQ(avitest::Probe(out, "v", "codec_name"), "mjpeg");
}

TEST_F(SaveOptionsDialog, CancelLeavesEveryValue) {
  // Copies for a byte-by-byte comparison. The steps touch the compressor, the quality and a flag,
  // so an edit stored before OK would show.
  AVICOMPRESSOPTIONS videoBefore = video, audioBefore = audio;
  BOOL ok = Run(kAllChoices, {[&](HWND dlg) {
                                Choose(dlg, kCompressor, "Cinepak");
                                SetDlgItemText(dlg, kQuality, "20");
                                ClickItem(dlg, kKeyFrames);
                              },
                              [&](HWND dlg) { ClickItem(dlg, IDCANCEL); }});
  EXPECT_FALSE(ok);
  EXPECT_EQ(memcmp(&video, &videoBefore, sizeof video), 0);
  EXPECT_EQ(memcmp(&audio, &audioBefore, sizeof audio), 0);
}

TEST_F(SaveOptionsDialog, ValuesOutOfRangeKeepTheDialogOpen) {
  bool open = false;
  HWND focus = nullptr, qualityEdit = nullptr;
  // Each refused OK leaves the dialog open for the next step. The outcome of the first click is
  // looked at in the second step, since by then the dialog has handled it. That the third step
  // runs at all, which Run checks, shows that the zero rate was refused too.
  BOOL ok = Run(kAllChoices, {[&](HWND dlg) {
                                SetDlgItemText(dlg, kQuality, "150");
                                ClickItem(dlg, IDOK);
                              },
                              [&](HWND dlg) {
                                open = IsWindowVisible(dlg);
                                focus = GetFocus();
                                qualityEdit = GetDlgItem(dlg, kQuality);
                                SetDlgItemText(dlg, kQuality, "75");
                                SetDlgItemText(dlg, kDataRateKb, "0");  // no rate of nothing
                                ClickItem(dlg, IDOK);
                              },
                              [&](HWND dlg) {
                                SetDlgItemText(dlg, kDataRateKb, "300");
                                ClickItem(dlg, IDOK);
                              }});
  ASSERT_TRUE(ok);
  EXPECT_TRUE(open);
  EXPECT_EQ(focus, qualityEdit);
  EXPECT_EQ(video.dwQuality, 7500u);
  // The field counts units of 1024 bytes: 300 becomes 307200 bytes a second.
  EXPECT_EQ(video.dwBytesPerSecond, 300u * 1024);
}

TEST_F(SaveOptionsDialog, KeyFramesAndDataRateOnlyWhenTheFlagsOfferThem) {
  // Each starts as the opposite of what is expected, so a step that never ran can't pass.
  bool keys = true, rate = true, compressor = false;
  BOOL ok = Run(0, {[&](HWND dlg) {
                  keys = IsWindowEnabled(GetDlgItem(dlg, kKeyFrames));
                  rate = IsWindowEnabled(GetDlgItem(dlg, kDataRate));
                  compressor = IsWindowEnabled(GetDlgItem(dlg, kCompressor));
                  ClickItem(dlg, IDOK);
                }});
  ASSERT_TRUE(ok);
  EXPECT_FALSE(keys);
  EXPECT_FALSE(rate);
  EXPECT_TRUE(compressor);
  // Disabled controls don't clear anything: OK keeps the flags and the interval of 7 that the
  // caller passed in.
  EXPECT_EQ(video.dwFlags, (DWORD)(AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE | AVICOMPRESSF_VALID));
  EXPECT_EQ(video.dwKeyFrameEvery, 7u);
}

TEST_F(SaveOptionsDialog, TheTestAnswerStandsInForTheDialog) {
  ScopedAviSeams seams;
  SaveOptionsAnswer answer;
  answer.accept = TRUE;
  AVICOMPRESSOPTIONS v = video;
  v.fccHandler = mmioFOURCC('c', 'v', 'i', 'd');
  answer.options = {v, audio};
  AnswerSaveOptions(answer);
  int hookCalls = 0;
  // A dialog that opened after all would call this hook, so a count of 0 shows that the answer was
  // used in its place.
  SetModalHook([&](HWND) { ++hookCalls; });
  LPAVICOMPRESSOPTIONS opts[] = {&video, &audio};
  EXPECT_TRUE(AVISaveOptions(nullptr, kAllChoices, 2, streams, opts));
  SetModalHook(nullptr);
  EXPECT_EQ(hookCalls, 0);
  // The answer's options arrive in the caller's blocks, and the call is still recorded with its
  // flags.
  EXPECT_EQ(video.fccHandler, mmioFOURCC('c', 'v', 'i', 'd'));
  ASSERT_EQ(SaveOptionsCalls().size(), 1u);
  EXPECT_EQ(SaveOptionsCalls()[0].flags, kAllChoices);
}

}  // namespace
}  // namespace kv::test
