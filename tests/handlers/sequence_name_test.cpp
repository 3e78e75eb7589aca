// The sequence naming rule and the scan of a sequence's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "handlers/sequence/SequenceName.h"
#include "tests/platform/imaging/image_fixture.h"

namespace {

// The names of the rule's cases seed its fuzzer.
void WriteSeed(size_t index, const std::string& name) {
  // Seeds go to one file per table row, named by the row's index: row 0 becomes case0 and holds
  // just the characters of its name, with no terminator.
  std::filesystem::path dir = std::filesystem::path(KV_FUZZ_SEED_DIR) / "seqname";
  std::filesystem::create_directories(dir);
  kv::test::WriteBytes((dir / ("case" + std::to_string(index))).string(), {name.begin(), name.end()});
}

// Each name is split by BuildNamePattern, and FrameFileName then puts an accepted one together
// again with another number, so both halves of the rule are held to the same row.
TEST(SequenceNaming, Rule) {
  struct Case {
    const char* name;
    HRESULT result;
    const char* prefix;
    const char* extension;
    // Counts the digits that stand directly before the extension, 0 when there are none. It is a
    // least width, not a limit: with 3 digits, 5 becomes 005 and 1000 stays 1000.
    int digits;
    LONG number;           // a frame number to name
    const char* numbered;  // its file
  };
  const Case cases[] = {
      {"/clips/FRAME007.BMP", AVIERR_OK, "/clips/FRAME", ".BMP", 3, 5, "/clips/FRAME005.BMP"},
      {"/clips/FRAME007.BMP", AVIERR_OK, "/clips/FRAME", ".BMP", 3, 1000, "/clips/FRAME1000.BMP"},
      {"PICTURE.BMP", AVIERR_OK, "PICTURE", ".BMP", 0, 3, "PICTURE.BMP"},
      {"ABCDEFGHIJKL.bmp", AVIERR_OK, "ABCDEFGHIJKL", ".bmp", 0, 0, "ABCDEFGHIJKL.bmp"},  // no 8.3 limit
      {"ABCDE1234.BMP", AVIERR_OK, "ABCDE", ".BMP", 4, 12, "ABCDE0012.BMP"},
      {"0001.tga", AVIERR_OK, "", ".tga", 4, 2, "0002.tga"},
      {"scan123456789.tif", AVIERR_OK, "scan", ".tif", 9, 7, "scan000000007.tif"},
      {"scan1234567890.tif", AVIERR_ERROR, nullptr, nullptr, 0, 0, nullptr},  // a number past 32 bits
      {"README", AVIERR_ERROR, nullptr, nullptr, 0, 0, nullptr},
      {"/a.b/README", AVIERR_ERROR, nullptr, nullptr, 0, 0, nullptr},  // a dot in a folder is no extension
      {"/clips/.bmp", AVIERR_ERROR, nullptr, nullptr, 0, 0, nullptr},
      {"/clips/frame.x.12.pcx", AVIERR_OK, "/clips/frame.x.", ".pcx", 2, 3, "/clips/frame.x.03.pcx"},
      // Names are never formats: '%' is a character like any other.
      {"/100%/A%s%n%d007.BMP", AVIERR_OK, "/100%/A%s%n%d", ".BMP", 3, 8, "/100%/A%s%n%d008.BMP"},
      {"/x:y\\z12.tga", AVIERR_OK, "/x:y\\z", ".tga", 2, 1, "/x:y\\z01.tga"},
  };
  for (const Case& c : cases) {
    // The seed is written before the checks, so that refused names reach the fuzzer as well.
    WriteSeed(size_t(&c - cases), c.name);
    SequenceName seq;
    ASSERT_EQ(BuildNamePattern(c.name, seq), c.result) << c.name;
    // Refused rows hold null in the text columns, so the comparisons below must not be reached for
    // them.
    if (c.result != AVIERR_OK) continue;
    EXPECT_EQ(seq.prefix, c.prefix) << c.name;
    EXPECT_EQ(seq.extension, c.extension) << c.name;
    EXPECT_EQ(seq.digits, c.digits) << c.name;
    EXPECT_EQ(FrameFileName(seq, c.number), c.numbered) << c.name;
  }
}

TEST(SequenceNaming, Scan) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    // Created as directories under names that fit the pattern, to show that a matching name alone
    // does not make a frame.
    std::vector<std::string> folders;
    const char* given;
    LONG first;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {"a run, another width not counted",
       {"FRAME005.BMP", "FRAME006.BMP", "FRAME007.BMP", "FRAME008.BMP", "FRAME009.BMP", "FRAME10.BMP", "OTHER006.BMP"},
       {},
       "FRAME007.BMP",
       5,
       {"FRAME005.BMP", "FRAME006.BMP", "FRAME007.BMP", "FRAME008.BMP", "FRAME009.BMP"}},
      {"the unbroken run from the lowest",
       {"FRAME5.BMP", "FRAME6.BMP", "FRAME8.BMP"},
       {},
       "FRAME8.BMP",
       5,
       {"FRAME5.BMP", "FRAME6.BMP"}},
      {"folders are skipped", {"F002.BMP", "F003.BMP"}, {"F001.BMP"}, "F002.BMP", 2, {"F002.BMP", "F003.BMP"}},
      {"names compare without case",
       {"frame003.bmp", "FRAME004.BMP", "Frame005.Bmp"},
       {},
       "Frame004.bmp",
       3,
       {"frame003.bmp", "FRAME004.BMP", "Frame005.Bmp"}},
      {"the rule's own name wins over other cases",
       {"f01.bmp", "F01.BMP", "f02.bmp"},
       {},
       "f02.bmp",
       1,
       {"f01.bmp", "f02.bmp"}},
      {"numbers past the width go on in full",
       {"out998.bmp", "out999.bmp", "out1000.bmp", "out01001.bmp"},
       {},
       "out998.bmp",
       998,
       {"out998.bmp", "out999.bmp", "out1000.bmp"}},
      {"another extension is another sequence", {"s1.bmp", "s2.tga", "s3.bmp"}, {}, "s1.bmp", 1, {"s1.bmp"}},
      {"a name without a number is one file", {"PICTURE.BMP", "PICTURE1.BMP"}, {}, "PICTURE.BMP", 0, {"PICTURE.BMP"}},
      {"nothing", {"OTHER1.BMP"}, {}, "FRAME1.BMP", 0, {}},
  };
  for (const Case& c : cases) {
    // A new folder for each row keeps the files of one row out of the scan of the next.
    kv::test::TempDir dir;
    // One byte that is no image is enough, because the scan goes by names and does not decode.
    for (const std::string& f : c.files) kv::test::WriteBytes(dir / f, {'x'});
    for (const std::string& f : c.folders) std::filesystem::create_directory(dir / f);
    SequenceName seq;
    // The given file need not exist: the last row asks for FRAME1.BMP in a folder that holds only
    // OTHER1.BMP.
    ASSERT_EQ(BuildNamePattern(dir / c.given, seq), AVIERR_OK) << c.what;
    // No row expects -1, so a scan that finds frames but leaves the number unset fails below.
    LONG first = -1;
    std::vector<std::string> found;
    EXPECT_EQ(ScanSequence(seq, first, found), LONG(c.frames.size())) << c.what;
    std::vector<std::string> want;
    for (const std::string& f : c.frames) want.push_back(dir / f);
    // Order matters here: the frames come by number, so out1000 follows out999, although sorting
    // as text would put it first.
    EXPECT_EQ(found, want) << c.what;
    // Without frames there is no first number to check, and the 0 in that row is only a filler.
    if (!want.empty()) {
      EXPECT_EQ(first, c.first) << c.what;
    }
  }
}

}  // namespace
