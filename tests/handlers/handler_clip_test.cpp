// A filmstrip and an image sequence open as clips of the engine, are cut and pasted, and AVISave
// writes the edited clip back to the same format, which FFmpeg reads with the frames in the new
// order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/CMClip.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using namespace handlertest;

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HandlerEnvironment);

CMTimeValue Frames(LONG n) { return CMTimeValue(n, 15); }

// Cuts frames 1 and 2 of a six-frame clip and pastes them after the next two: 0 3 4 1 2 5.
void EditAndSave(const std::string& path, const std::string& target) {
  int result = -1;
  CMClip clip(path.c_str(), &result);
  ASSERT_EQ(result, CLIPERR_OK);
  CMTimeValue start = Frames(1), length = Frames(2), at = Frames(3);
  ASSERT_EQ(clip.Cut(&start, &length), CLIPERR_OK);
  ASSERT_EQ(clip.Paste(&at, nullptr), CLIPERR_OK);
  PAVIFILE made = nullptr;
  CString name;
  ASSERT_EQ(clip.MakeAVIFile(&made, name), CLIPERR_OK);
  PAVISTREAM video = nullptr;
  ASSERT_EQ(AVIFileGetStream(made, &video, streamtypeVIDEO, 0), AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(video), 6);
  EXPECT_EQ(AVISave(target.c_str(), nullptr, nullptr, 1, video, nullptr), AVIERR_OK);
  AVIStreamRelease(video);
  AVIFileRelease(made);
  AVIClearClipboard();
}

std::string Reordered(const Video& v) {
  std::string out;
  for (LONG i : {0, 3, 4, 1, 2, 5}) out += v.Frame(i);
  return out;
}

TEST(HandlerClips, FilmstripCutPastedAndSavedAsFilmstrip) {
  TempDir dir;
  const std::string film = dir / "clip.flm";
  ASSERT_TRUE(Shell("ffmpeg -v error -f lavfi -i testsrc=size=16x12:rate=5 -frames:v 6 -pix_fmt rgba -f filmstrip " +
                    Quote(film)));
  Video original = ReadVideoFile(film);
  ASSERT_EQ(original.frames, 6);
  const std::string edited = dir / "edited.flm";
  EditAndSave(film, edited);
  const std::string want = Reordered(original);
  EXPECT_TRUE(ReadVideoFile(edited).rgb == want);
  EXPECT_TRUE(PeerRgb("-f filmstrip -i " + Quote(edited) + " -frames:v 6") == want);
}

TEST(HandlerClips, SequenceCutPastedAndSavedAsSequence) {
  TempDir dir;
  ASSERT_TRUE(Shell("ffmpeg -v error -f lavfi -i testsrc=size=16x12:rate=5 -frames:v 6 " + Quote(dir / "f%03d.bmp")));
  Video original = ReadVideoFile(dir / "f002.bmp");
  ASSERT_EQ(original.frames, 6);
  EditAndSave(dir / "f002.bmp", dir / "e000.bmp");
  const std::string want = Reordered(original);
  EXPECT_TRUE(ReadVideoFile(dir / "e000.bmp").rgb == want);
  EXPECT_TRUE(PeerRgb("-i " + Quote(dir / "e%03d.bmp")) == want);
}

}  // namespace
