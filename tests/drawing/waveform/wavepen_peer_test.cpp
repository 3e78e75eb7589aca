// Waveforms of WAV files that SoX made, read through AVIFile: every column spans the smallest to
// the largest sample of its frames, as SoX's own decoding of the file gives them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "tests/drawing/waveform/wavepen_support.h"

namespace wavepen::test {
namespace {

// A scratch directory that lives as long as the object. An empty path_ means creation failed, and
// the destructor then removes nothing; its error_code overload keeps a failed removal from
// throwing.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X's in place, so it needs this writable string and not a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvwave-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Collects everything the command writes to stdout. A failed start gives an empty vector, and a
// bad exit status marks the test failed but still returns the bytes read.
std::vector<uint8_t> Capture(const std::string& command) {
  std::vector<uint8_t> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  EXPECT_EQ(pclose(p), 0) << command;
  return out;
}

// The band formulas: height H, centre C = bottom - H / 2 - 1.
struct Band {
  int top, bottom;
  int H() const { return bottom - top; }
  int C() const { return bottom - H() / 2 - 1; }
  // Maps a sample to its row so that silence lands on C() at either width. For 0..100, 8-bit 128
  // gives 99 - 50 = 49 and 255 gives -1, one row above the band. The 16-bit shift rounds down, so
  // -1 already lands on row 50, one below the centre.
  int Y(int bits, int v) const { return bits == 8 ? bottom - 1 - H() * v / 255 : C() - ((H() * v) >> 16); }
};

struct PeerCase {
  const char* name;
  const char* format;   // SoX's output options
  const char* effects;  // what SoX makes: one second of it
  int channels, bits;
  BOOL left, right, merge;
  bool quick;
};

class WavePenPeer : public ::testing::TestWithParam<PeerCase> {
 protected:
  // AVIFile has to be initialised before a test opens a stream; once for the whole suite is
  // enough.
  static void SetUpTestSuite() { AVIFileInit(); }
  static void TearDownTestSuite() { AVIFileExit(); }
};

TEST_P(WavePenPeer, ColumnsSpanTheirSamples) {
  const PeerCase& c = GetParam();
  WavePen pen;
  ASSERT_TRUE(pen.ok());
  TempDir dir;
  const std::string file = dir / "sound.wav";
  ASSERT_EQ(std::system(("sox -D -n " + std::string(c.format) + " '" + file + "' " + c.effects).c_str()), 0);
  // Without output options SoX keeps the file's own width and encoding, so these bytes can be
  // compared with what the module reads.
  const std::vector<uint8_t> raw = Capture("sox '" + file + "' -t raw -");
  const int frameBytes = c.channels * c.bits / 8;
  const int64_t frames = static_cast<int64_t>(raw.size()) / frameBytes;
  ASSERT_EQ(frames, 8000);
  const bool silent = std::all_of(raw.begin(), raw.end(), [](uint8_t b) { return b == 0; });
  // Only the "trim" case may be all zero bytes; a tone that came out silent would otherwise pass
  // with bare centre lines.
  EXPECT_EQ(silent, std::string(c.effects).rfind("trim", 0) == 0);
  auto sample = [&](int64_t f, int ch) {
    const uint8_t* p = raw.data() + f * frameBytes + ch * (c.bits / 8);
    // The cast restores the sign: bytes FF FF make 65535, which becomes -1.
    return c.bits == 8 ? p[0] : static_cast<int16_t>(p[0] | p[1] << 8);
  };

  PAVISTREAM s = nullptr;
  ASSERT_EQ(AVIStreamOpenFromFile(&s, file.c_str(), streamtypeAUDIO, 0, OF_READ, nullptr), AVIERR_OK);
  const int width = 100, height = 100;
  MemoryCanvas canvas(width, height);
  ASSERT_EQ(pen.Draw(c.quick, canvas.dc(), RECT{0, 0, width, height}, s, 0, static_cast<LONG>(frames), c.left, c.right,
                     c.merge),
            DRAWERR_OK);
  AVIStreamRelease(s);

  // 80 frames a column; QUICKDRAW's step is 8000 / 2048 + 1 = 4, and one fill holds them all, so
  // it takes every fourth frame from each column's first.
  const int step = c.quick ? 4 : 1;
  // Each column's range starts at silence, so its line always touches the centre. A column holding
  // only 20000 spans 0 to 20000, rows 20 to 49.
  const int silence = c.bits == 8 ? 128 : 0;
  const bool split = c.channels == 2 && !c.merge;
  const Band whole{0, height};
  const bool both = c.left && c.right;
  // With both traces the height of 100 splits into 0..47 and 52..100; a single trace uses the full
  // height.
  const Band upper = both ? Band{0, whole.C() - 2} : whole, lower = both ? Band{whole.C() + 3, height} : whole;
  for (int x = 0; x < width; ++x) {
    int lo[2] = {silence, silence}, hi[2] = {silence, silence};
    // Column 1 covers frames 80 to 159; with the quick step that is 80, 84, up to 156.
    for (int64_t f = x * frames / width; f < (x + 1) * frames / width; f += step)
      for (int ch = 0; ch < c.channels; ++ch) {
        lo[ch] = std::min(lo[ch], sample(f, ch));
        hi[ch] = std::max(hi[ch], sample(f, ch));
      }
    std::set<int> black, red, blue;
    auto line = [&](std::set<int>& rows, const Band& b, int l, int h) {
      // The highest sample's row is left out and the lowest one's is included, so equal extremes
      // add no row.
      for (int y = b.Y(c.bits, h) + 1; y <= b.Y(c.bits, l); ++y)
        if (y >= 0 && y < height) rows.insert(y);
    };
    if (split && both) {
      black = {upper.C(), whole.C()};
      red = {lower.C()};
    } else if (split) {
      (c.left ? black : red) = {whole.C()};
    }
    if (split) {
      if (c.right) line(red, lower, lo[1], hi[1]);
      if (c.left) line(black, upper, lo[0], hi[0]);
    } else {
      blue = {whole.C()};
      // Merged stereo draws one line over the union of both channels' ranges.
      const int l = c.channels == 2 ? std::min(lo[0], lo[1]) : lo[0];
      const int h = c.channels == 2 ? std::max(hi[0], hi[1]) : hi[0];
      line(blue, whole, l, h);
    }
    auto rows = [&](uint32_t rgb) {
      std::vector<int> v = canvas.RowsOf(x, rgb);
      return std::set<int>(v.begin(), v.end());
    };
    ASSERT_EQ(rows(kBlack), black) << "column " << x;
    ASSERT_EQ(rows(kRed), red) << "column " << x;
    ASSERT_EQ(rows(kBlue), blue) << "column " << x;
  }
}

// The last argument turns each case's name into the test's name, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sox, WavePenPeer,
    ::testing::Values(PeerCase{"tone16", "-r 8000 -c 1 -b 16 -e signed", "synth 1 sine 200-1200 fade q 0.6", 1, 16,
                               TRUE, TRUE, FALSE, false},
                      PeerCase{"tone16quick", "-r 8000 -c 1 -b 16 -e signed", "synth 1 sine 200-1200 fade q 0.6", 1, 16,
                               TRUE, TRUE, FALSE, true},
                      PeerCase{"tone8", "-r 8000 -c 1 -b 8 -e unsigned", "synth 1 sine 200-1200 fade q 0.6", 1, 8, TRUE,
                               TRUE, FALSE, false},
                      PeerCase{"tone8quick", "-r 8000 -c 1 -b 8 -e unsigned", "synth 1 sine 200-1200 fade q 0.6", 1, 8,
                               TRUE, TRUE, FALSE, true},
                      PeerCase{"stereoTraces", "-r 8000 -c 2 -b 16 -e signed",
                               "synth 1 sine 300 sine 1300 fade q 0.3 1 0.4", 2, 16, TRUE, TRUE, FALSE, false},
                      PeerCase{"stereoMerged", "-r 8000 -c 2 -b 16 -e signed",
                               "synth 1 sine 300 sine 1300 fade q 0.3 1 0.4", 2, 16, TRUE, TRUE, TRUE, true},
                      PeerCase{"stereo8Left", "-r 8000 -c 2 -b 8 -e unsigned",
                               "synth 1 sine 300 sine 1300 fade q 0.3 1 0.4", 2, 8, TRUE, FALSE, FALSE, false},
                      PeerCase{"silence", "-r 8000 -c 1 -b 16 -e signed", "trim 0 1", 1, 16, TRUE, TRUE, FALSE, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavepen::test
