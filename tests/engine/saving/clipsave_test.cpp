// CMClip::Save over real files: the target replaced only by a complete save and reopened, its
// permission bits kept; an abort, a full disk, a failing replace and a killed process each leave
// the target as it was and (where the process lives on) the clip's edits intact; a handler that
// writes one file per frame (the image-sequence handler) keeps every frame in order past 999.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/CMClip.h"
#include "engine/CMStream.h"
#include "platform/avifile/avifile.h"
#include "tests/engine/saving/save_support.h"

using namespace savetest;

namespace {

constexpr int kFrames = 30;

// The source clip (made once) and ffmpeg's decoding of its frames.
struct Source {
  TempFolder dir;
  std::string path = dir / "source.avi";
  std::vector<Bytes> frames;
  Source() {
    MakeClip(path, kFrames);
    frames = DecodeFrames(path);
  }
};
const Source& GetSource() {
  static Source source;
  return source;
}

// The source's frames without [from, from + count).
std::vector<Bytes> FramesWithout(const std::vector<Bytes>& frames, size_t from, size_t count) {
  std::vector<Bytes> out(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(from));
  out.insert(out.end(), frames.begin() + static_cast<std::ptrdiff_t>(from + count), frames.end());
  return out;
}

std::unique_ptr<CMClip> OpenClip(const std::string& path) {
  int result = -1;
  auto clip = std::make_unique<CMClip>(path.c_str(), &result);
  return result == CLIPERR_OK ? std::move(clip) : nullptr;
}

CMStream* Video(CMClip& clip) {
  CMStream* pStream = nullptr;
  clip.GetStream(&pStream, streamtypeVIDEO, 0);
  return pStream;
}

LONG VideoLength(CMClip& clip) {
  AVISTREAMINFO info{};
  CMStream* pStream = Video(clip);
  return pStream && pStream->GetStreamInfo(&info) == CLIPERR_OK ? static_cast<LONG>(info.dwLength) : -1;
}

int CutFrames(CMClip& clip, LONG from, LONG count, LONG rate = kFps) {
  CMTimeValue start(from, rate), length(count, rate);
  return clip.Cut(&start, &length);
}

std::string PathOf(CMClip& clip) {
  CString path;
  clip.GetPathName(path);
  return std::string(path);
}

// A progress callback that asks to stop at half way.
int gAbortAt = 101;
LONG CALLBACK AbortingCallback(int nPercent) { return nPercent >= gAbortAt ? 1 : 0; }

TEST(ClipSave, ReplacesTheOpenFileAndReopensTheClip) {
  TempFolder dir;
  const std::string target = dir / "clip.avi";
  std::filesystem::copy_file(GetSource().path, target);
  chmod(target.c_str(), 0640);
  auto clip = OpenClip(target);
  ASSERT_TRUE(clip);
  ASSERT_EQ(CutFrames(*clip, 5, 5), CLIPERR_OK);
  ASSERT_EQ(clip->Save(target.c_str(), nullptr), CLIPERR_OK);

  EXPECT_EQ(PathOf(*clip), target);
  EXPECT_EQ(VideoLength(*clip), kFrames - 5);
  EXPECT_FALSE(Video(*clip)->IsUndoAvailable());  // a new clip on the saved file
  EXPECT_EQ(DecodeFrames(target), FramesWithout(GetSource().frames, 5, 5));
  EXPECT_NEAR(static_cast<double>(DecodeSampleCount(target)), 8000.0 * (kFrames - 5) / kFps, 1.0);
  EXPECT_EQ(PermissionBits(target), 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip.avi"});
}

TEST(ClipSave, SaveAsMovesTheClipToTheNewFile) {
  TempFolder dir;
  const std::string original = dir / "clip.avi";
  std::filesystem::copy_file(GetSource().path, original);
  const Bytes before = ReadBytes(original);
  auto clip = OpenClip(original);
  ASSERT_TRUE(clip);
  ASSERT_EQ(CutFrames(*clip, 0, 10), CLIPERR_OK);
  const mode_t old = umask(027);
  const int result = clip->Save((dir / "copy.avi").c_str(), nullptr);
  umask(old);
  ASSERT_EQ(result, CLIPERR_OK);
  EXPECT_EQ(PathOf(*clip), dir / "copy.avi");
  EXPECT_EQ(DecodeFrames(dir / "copy.avi"), FramesWithout(GetSource().frames, 0, 10));
  EXPECT_EQ(PermissionBits(dir / "copy.avi"), 0640u);  // a new file gets what the umask gives
  EXPECT_EQ(ReadBytes(original), before);
}

TEST(ClipSave, ResultCodes) {
  TempFolder dir;
  int result = 0;
  CMClip closed((dir / "missing.avi").c_str(), &result);
  EXPECT_NE(result, CLIPERR_OK);
  EXPECT_EQ(closed.Save((dir / "out.avi").c_str(), nullptr), CLIPERR_NOTOPEN);

  const std::string target = dir / "clip.avi";
  std::filesystem::copy_file(GetSource().path, target);
  auto clip = OpenClip(target);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Save(nullptr, nullptr), CLIPERR_BADARG);
  // A handler that cannot write the type fails the save before anything is replaced.
  EXPECT_EQ(clip->Save((dir / "clip.nohandler").c_str(), nullptr), CLIPERR_FAILED);
  while (CMStream* pStream = Video(*clip)) clip->RemoveStreamObject(pStream);
  CMStream* pAudio = nullptr;
  while (clip->GetStream(&pAudio, streamtypeAUDIO, 0) == CLIPERR_OK) clip->RemoveStreamObject(pAudio);
  EXPECT_EQ(clip->Save((dir / "empty.avi").c_str(), nullptr), CLIPERR_OK);  // nothing to write
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip.avi"});
}

// A save that does not complete keeps the target byte for byte and the clip on its edits.
TEST(ClipSave, AnAbortedOrFailedSaveKeepsTheTargetAndTheEdits) {
  struct Case {
    const char* what;
    bool targetIsFolder;
    int abortAt;
    int expected;
  };
  const Case cases[] = {
      {"aborted from the progress callback", false, 50, CLIPERR_STREAMFAIL},
      {"the final replace fails", true, 101, CLIPERR_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const std::string source = dir / "clip.avi";
    std::filesystem::copy_file(GetSource().path, source);
    const std::string target = c.targetIsFolder ? dir / "folder.avi" : source;
    if (c.targetIsFolder) std::filesystem::create_directory(target);
    const Bytes before = ReadBytes(source);
    auto clip = OpenClip(source);
    ASSERT_TRUE(clip);
    ASSERT_EQ(CutFrames(*clip, 5, 5), CLIPERR_OK);
    gAbortAt = c.abortAt;
    EXPECT_EQ(clip->Save(target.c_str(), AbortingCallback), c.expected);
    gAbortAt = 101;

    EXPECT_EQ(ReadBytes(source), before);
    EXPECT_TRUE(dir.TempNames().empty());
    EXPECT_EQ(PathOf(*clip), source);  // never a temporary file
    EXPECT_EQ(VideoLength(*clip), kFrames - 5);
    EXPECT_TRUE(Video(*clip)->IsUndoAvailable());
    // The edits are still there to save elsewhere.
    ASSERT_EQ(clip->Save((dir / "rescued.avi").c_str(), nullptr), CLIPERR_OK);
    EXPECT_EQ(DecodeFrames(dir / "rescued.avi"), FramesWithout(GetSource().frames, 5, 5));
  }
}

// Runs `body` in a child process and returns its exit status (-signal when it was killed).
template <class Body>
int InChild(Body body, pid_t* pChild = nullptr, int waitFd = -1) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  if (pChild) *pChild = pid;
  if (waitFd >= 0) {
    // The child reports that it is inside the save; it is killed there.
    pollfd p{waitFd, POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 60000) == 1 && read(waitFd, &byte, 1) == 1) kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(ClipSave, ADiskThatFillsUpLeavesTheTargetAndTheEdits) {
  TempFolder dir;
  const std::string target = dir / "clip.avi";
  std::filesystem::copy_file(GetSource().path, target);
  const Bytes before = ReadBytes(target);
  const int status = InChild([&] {
    auto clip = OpenClip(target);
    if (!clip || CutFrames(*clip, 5, 5) != CLIPERR_OK) return 10;
    // No file may grow past a third of the clip: the save runs out of space.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{static_cast<rlim_t>(before.size() / 3), limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    if (clip->Save(target.c_str(), nullptr) != CLIPERR_FAILED) return 11;
    setrlimit(RLIMIT_FSIZE, &limit);
    if (PathOf(*clip) != target || VideoLength(*clip) != kFrames - 5) return 12;
    return clip->Save((dir / "rescued.avi").c_str(), nullptr) == CLIPERR_OK ? 0 : 13;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(target), before);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"clip.avi", "rescued.avi"}));
  EXPECT_EQ(DecodeFrames(dir / "rescued.avi"), FramesWithout(GetSource().frames, 5, 5));
}

int gInsideSave = -1;
LONG CALLBACK SignallingCallback(int nPercent) {
  if (nPercent >= 30) {
    char byte = 1;
    if (write(gInsideSave, &byte, 1) == 1) pause();  // the parent kills us here
  }
  return 0;
}

TEST(ClipSave, AProcessKilledInTheMiddleOfASaveLeavesTheTarget) {
  TempFolder dir;
  const std::string target = dir / "clip.avi";
  std::filesystem::copy_file(GetSource().path, target);
  const Bytes before = ReadBytes(target);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  gInsideSave = fds[1];
  const int status = InChild(
      [&] {
        auto clip = OpenClip(target);
        if (!clip || CutFrames(*clip, 5, 5) != CLIPERR_OK) return 10;
        clip->Save(target.c_str(), SignallingCallback);
        return 11;  // never reached
      },
      nullptr, fds[0]);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(status, -SIGKILL);
  EXPECT_EQ(ReadBytes(target), before);
  ASSERT_EQ(dir.TempNames(), std::vector<std::string>{"~KV00_000.avi"});  // the partial file

  // The next save leaves that leftover alone and takes the next digits.
  const Bytes leftover = ReadBytes(dir / "~KV00_000.avi");
  auto clip = OpenClip(target);
  ASSERT_TRUE(clip);
  ASSERT_EQ(CutFrames(*clip, 0, 3), CLIPERR_OK);
  ASSERT_EQ(clip->Save(target.c_str(), nullptr), CLIPERR_OK);
  EXPECT_EQ(DecodeFrames(target), FramesWithout(GetSource().frames, 0, 3));
  EXPECT_EQ(dir.TempNames(), std::vector<std::string>{"~KV00_000.avi"});
  EXPECT_EQ(ReadBytes(dir / "~KV00_000.avi"), leftover);
}

// The image-sequence handler writes one BMP file per frame; 1,005 frames of 4 x 4 pixels, each
// one different, cut to 1,002 and saved to SHOT12.BMP become SHOT012.BMP to SHOT999.BMP and then
// SHOT1000.BMP to SHOT1013.BMP, in order, which FFmpeg reads back as one sequence.
TEST(ClipSave, AnImageSequenceKeepsEveryFrameInOrderPastPiece999) {
  TempFolder dir;
  const std::string source = dir / "numbered.avi";
  ASSERT_TRUE(RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "color=c=black:s=4x4:r=15,format=rgb24,geq=r='mod(N,256)':g='floor(N/256)':b=128", "-frames:v",
                       "1005", "-c:v", "rawvideo", "-pix_fmt", "bgr24", source}));
  const size_t frameBytes = 4 * 4 * 3;
  const std::vector<Bytes> frames = DecodeFrames({"-i", source}, frameBytes);
  ASSERT_EQ(frames.size(), 1005u);
  WriteBytes(dir / "~KV00_000.BMP", {1, 2, 3});  // left by another save
  auto clip = OpenClip(source);
  ASSERT_TRUE(clip);
  ASSERT_EQ(CutFrames(*clip, 3, 3), CLIPERR_OK);
  ASSERT_EQ(clip->Save((dir / "SHOT12.BMP").c_str(), nullptr), CLIPERR_OK);

  EXPECT_EQ(PathOf(*clip), dir / "SHOT012.BMP");
  EXPECT_EQ(VideoLength(*clip), 1002);
  for (const char* name : {"SHOT012.BMP", "SHOT999.BMP", "SHOT1000.BMP", "SHOT1013.BMP"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dir / "SHOT1014.BMP"));
  EXPECT_EQ(DecodeFrames({"-start_number", "12", "-i", dir / "SHOT%03d.BMP"}, frameBytes), FramesWithout(frames, 3, 3));
  EXPECT_EQ(dir.TempNames(), std::vector<std::string>{"~KV00_000.BMP"});
  EXPECT_EQ(ReadBytes(dir / "~KV00_000.BMP"), (Bytes{1, 2, 3}));
}

}  // namespace
