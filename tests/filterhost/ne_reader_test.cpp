// The NE resource reader on small executables built by the test; every fixture also seeds the
// reader's fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filterhost/CNEResourceReader.h"
#include "tests/filterhost/ne_builder.h"
#include "tests/filterhost/zunot_support.h"

namespace {

using namespace kv::filtertest;

// Writes one image into neres below the seed folder, in binary so that no byte is translated. The
// name becomes the file's name, so a second image of the same name replaces the first.
void writeSeed(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path dir = std::filesystem::path(KV_FUZZ_SEED_DIR) / "neres";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One change to a valid image and what the reader must make of it. menuName is compared only when
// found is true.
struct Case {
  const char* name;
  std::function<void(NeOptions&)> change;
  bool found;
  std::string menuName;
};

TEST(NEResourceReader, NamesAndRefusals) {
  // Must outlive the list below, whose long name case reads it by reference when its change is
  // applied.
  const std::string longName(200, 'x');
  // The default image has its resource table at 128, type entries at 130 and 150, the type name at
  // 178, the data at 192 and 203 bytes in all. So 100 extra units with shift 4 move the data from
  // 192 to 1792, past the end: the type is still found, but the name is empty. The cuts fall at
  // 155, five bytes into the second entry, at 181, after two letters of the type name, and at 64,
  // where the Windows header would begin.
  const std::vector<Case> cases = {
      {"valid", [](NeOptions&) {}, true, "Negative"},
      {"only the named type", [](NeOptions& o) { o.numberedTypeFirst = false; }, true, "Negative"},
      {"ends at a TAB", [](NeOptions& o) { o.text = "Neg\tative"; }, true, "Neg"},
      {"a leading TAB gives an empty name", [](NeOptions& o) { o.text = "\tName"; }, true, ""},
      {"ends at CR", [](NeOptions& o) { o.text = "Ab\rCd"; }, true, "Ab"},
      {"ends at LF", [](NeOptions& o) { o.text = "Ab\nCd"; }, true, "Ab"},
      {"a control character stays", [](NeOptions& o) { o.text = "A\x01Z"; }, true, "A\x01Z"},
      {"a long name is cut to 127", [&](NeOptions& o) { o.text = longName; }, true, std::string(127, 'x')},
      {"no shift", [](NeOptions& o) { o.shift = 0; }, true, "Negative"},
      {"Windows 3.0", [](NeOptions& o) { o.version = 0x0300; }, true, "Negative"},
      {"data past the file's end", [](NeOptions& o) { o.dataUnitsExtra = 100; }, true, ""},
      {"no MZ", [](NeOptions& o) { o.mz = 0x4D5A; }, false, ""},
      {"e_lfanew inside the DOS header", [](NeOptions& o) { o.lfanew = 63; }, false, ""},
      {"e_lfanew too near the end", [](NeOptions& o) { o.lfanew = 1000; }, false, ""},
      {"a PE header", [](NeOptions& o) { o.ne = 0x4550; }, false, ""},
      {"for OS/2", [](NeOptions& o) { o.targetOs = 1; }, false, ""},
      {"for Windows 2", [](NeOptions& o) { o.version = 0x0200; }, false, ""},
      {"for a newer Windows", [](NeOptions& o) { o.version = 0x030B; }, false, ""},
      {"no resource table", [](NeOptions& o) { o.tableOffset = 0; }, false, ""},
      {"a resource table past the end", [](NeOptions& o) { o.tableOffset = 0x7000; }, false, ""},
      {"a shift above 16", [](NeOptions& o) { o.shift = 17; }, false, ""},
      {"another type name", [](NeOptions& o) { o.typeName = "_8BFX"; }, false, ""},
      {"the type name in other case", [](NeOptions& o) { o.typeName = "_8bfm"; }, false, ""},
      {"only numbered types", [](NeOptions& o) { o.namedType = false; }, false, ""},
      {"the type list cut short", [](NeOptions& o) { o.cutAt = 128 + 2 + 20 + 5; }, false, ""},
      {"the type name cut short", [](NeOptions& o) { o.cutAt = 128 + 2 + 40 + 8 + 3; }, false, ""},
      {"a DOS header only", [](NeOptions& o) { o.cutAt = 64; }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh defaults for each case, so no change carries over into the next.
    NeOptions options;
    c.change(options);
    const std::vector<uint8_t> image = NeImage(options);
    writeSeed(std::string(c.name), image);

    CNEResourceReader reader;
    // The start text shows that the reader writes the buffer: where an empty name is expected, an
    // untouched buffer would not match.
    char name[CNEResourceReader::kNameSize] = "unchanged";
    EXPECT_EQ(reader.ReadNameFromImage(image.data(), image.size(), "_8BFM", name), c.found ? TRUE : FALSE);
    if (c.found) {
      EXPECT_EQ(std::string(name), c.menuName);
    }

    // The same through the file.
    TempFolder folder;
    const std::string path = folder.AddFile("x.eff", image);
    char fromFile[CNEResourceReader::kNameSize] = "unchanged";
    // The reader that has just parsed the bytes in memory is used again, so nothing it keeps from
    // that may change the answer for the file.
    EXPECT_EQ(reader.ReadName(path.c_str(), "_8BFM", fromFile), c.found ? TRUE : FALSE);
    if (c.found) {
      EXPECT_EQ(std::string(fromFile), c.menuName);
    }
  }
}

// Inputs without a whole header to check: no file, no bytes, five bytes where a DOS header takes
// 64, and a folder in place of a file.
TEST(NEResourceReader, FilesThatAreNoExecutable) {
  CNEResourceReader reader;
  char name[CNEResourceReader::kNameSize];
  TempFolder folder;
  EXPECT_FALSE(reader.ReadName((folder.Path() + "/missing.eff").c_str(), "_8BFM", name));
  EXPECT_FALSE(reader.ReadName(folder.AddFile("empty.eff", {}).c_str(), "_8BFM", name));
  EXPECT_FALSE(reader.ReadName(folder.AddFile("text.eff", {'h', 'e', 'l', 'l', 'o'}).c_str(), "_8BFM", name));
  EXPECT_FALSE(reader.ReadName(folder.Path().c_str(), "_8BFM", name));  // a folder
}

}  // namespace
