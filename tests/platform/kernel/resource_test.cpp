/*
 * Tests resources from both ends: through the handle calls on a loaded module, and by reading the
 * resource block straight out of a file or memory image. Expected values come from the entries
 * that the test module and the test program declare at build time. Hand-made ELF images are then
 * damaged one field at a time to check that bad offsets and sizes are refused. The same images are
 * saved as fuzzing seeds, and the last test covers the builder that makes the blocks.
 */
#include "platform/kernel/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/kernel/kernel.h"
#include "platform/kernel/resbuild.h"
#include "platform/testsupport/module_seam.h"
#include "tests/platform/kernel/test_dir.h"

namespace {

namespace fs = std::filesystem;
using kvtest::TestDir;

std::string moduleFile(const std::string& name) { return std::string(KV_TEST_MODULE_DIR) + "/" + name; }

// Takes one resource through find, load, lock, copy, unlock and free, so it leaves no use behind.
// The markers in angle brackets keep a missing resource apart from an empty one, which gives "".
// The bytes are copied before the unlock, as the pointer belongs to the loaded resource.
std::string bytesOf(HINSTANCE h, LPCSTR name, LPCSTR type) {
  HRSRC r = FindResource(h, name, type);
  if (!r) return "<none>";
  HGLOBAL g = LoadResource(h, r);
  if (!g) return "<not loaded>";
  const char* p = static_cast<const char*>(LockResource(g));
  std::string s(p, SizeofResource(h, r));
  UnlockResource(g);
  FreeResource(g);
  return s;
}

std::string text(std::span<const uint8_t> d) { return std::string(reinterpret_cast<const char*>(d.data()), d.size()); }

class LoadedModule : public ::testing::Test {
 protected:
  // scope_ is set before the body runs, because the bare module name is looked up in the program
  // directory.
  LoadedModule() : scope_(KV_TEST_MODULE_DIR) { h_ = LoadLibrary("RESMOD.DLL"); }
  // The library is freed in the destructor body, while scope_ still holds.
  ~LoadedModule() override { FreeLibrary(h_); }
  kv::test::ScopedProgramDirectory scope_;
  HINSTANCE h_;
};

TEST_F(LoadedModule, FindsEntriesByIdNameAndType) {
  ASSERT_GT(reinterpret_cast<uintptr_t>(h_), 32u);
  // The values were written little-endian: 0x1234 becomes 34 12 and 0xDEADBEEF becomes EF BE AD
  // DE.
  EXPECT_EQ(bytesOf(h_, MAKEINTRESOURCE(7), RT_RCDATA), std::string("\x34\x12\xEF\xBE\xAD\xDE", 6));
  // Ten bytes are two zero bytes, seven characters and the NUL that Str adds. The length is passed
  // because the text holds NULs.
  EXPECT_EQ(bytesOf(h_, MAKEINTRESOURCE(1), "_8BFM"), std::string("\0\0Tint...\0", 10));
  EXPECT_EQ(bytesOf(h_, MAKEINTRESOURCE(1), "_8bfm"), std::string("\0\0Tint...\0", 10));  // types ignore case
  EXPECT_EQ(bytesOf(h_, "named", "_8BFM"), "named");
  EXPECT_EQ(bytesOf(h_, "#300", RT_RCDATA), "three hundred");
  EXPECT_EQ(bytesOf(h_, MAKEINTRESOURCE(300), RT_RCDATA), "three hundred");
  EXPECT_EQ(bytesOf(h_, MAKEINTRESOURCE(8), RT_RCDATA), "");
  EXPECT_EQ(bytesOf(h_, MAKEINTRESOURCE(9), RT_RCDATA), "<none>");
  EXPECT_EQ(bytesOf(h_, MAKEINTRESOURCE(7), RT_BITMAP), "<none>");
  // This name exists, but only under type "_8BFM"; the type and name must both match.
  EXPECT_EQ(bytesOf(h_, "NAMED", RT_RCDATA), "<none>");
  EXPECT_EQ(FindResource(h_, nullptr, RT_RCDATA), nullptr);
}

TEST_F(LoadedModule, BitmapIsThePackedDibOfTheFile) {
  std::string file = TestDir::ReadFile(KV_TEST_BMP);
  ASSERT_GT(file.size(), 54u);
  std::string dib = bytesOf(h_, MAKEINTRESOURCE(1), RT_BITMAP);
  // The resource is the file without its 14-byte file header, so it starts at the bitmap info
  // header.
  EXPECT_EQ(dib, file.substr(14));
  ASSERT_GE(dib.size(), 40u);
  int32_t width, height;
  uint16_t bits;
  // Width, height and bit count sit at offsets 4, 8 and 14 of the info header. memcpy is used
  // because a string's data need not be aligned for these types.
  memcpy(&width, dib.data() + 4, 4);
  memcpy(&height, dib.data() + 8, 4);
  memcpy(&bits, dib.data() + 14, 2);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(bits, 24);
  // A 24-bit bitmap has no colour table here, so the pixels start right after the 40-byte header.
  EXPECT_EQ(static_cast<unsigned char>(dib[40 + 2]), 0xFF);  // the first pixel's red (B, G, R order)
}

TEST_F(LoadedModule, LoadString) {
  // The size counts the NUL, so 4 gives "Fif" and 1 gives an empty string. Id 2 lies in the same
  // block as 1 and 15 but has no text, and 70000 is beyond the 16-bit range; both give an empty
  // string and 0.
  struct Case {
    UINT id;
    int size;
    const char* expected;
  } cases[] = {
      {1, 64, "One"},        {15, 64, "Fifteen"}, {16, 64, "Sixteen"},
      {61245, 64, "Frames"}, {65535, 64, "Last"}, {100, 64, "Adobe Film Strip: %s"},
      {15, 4, "Fif"},        {15, 1, ""},         {2, 64, ""},
      {0, 64, ""},           {70000, 64, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    char buf[64];
    // Filling with 'x' makes sure that an empty result comes from a NUL the call wrote, not from
    // leftover zeros.
    memset(buf, 'x', sizeof buf);
    int n = LoadString(h_, c.id, buf, c.size);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(n, static_cast<int>(strlen(c.expected)));
  }
  char buf[8] = "keep";
  EXPECT_EQ(LoadString(h_, 1, buf, 0), 0);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(LoadString(h_, 1, nullptr, 8), 0);
}

TEST_F(LoadedModule, HandlesCountUsesAndBelongToTheirModule) {
  HRSRC r = FindResource(h_, MAKEINTRESOURCE(7), RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(FindResource(h_, MAKEINTRESOURCE(7), RT_RCDATA), r);
  EXPECT_EQ(SizeofResource(h_, r), 6u);
  HGLOBAL a = LoadResource(h_, r);
  HGLOBAL b = LoadResource(h_, r);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GlobalSize(a), 6u);
  // FALSE means that the use was given back. Two loads share one handle with two uses, so two
  // calls return FALSE, and the third returns TRUE because the handle is already gone.
  EXPECT_FALSE(FreeResource(a));
  EXPECT_NE(LockResource(a), nullptr);  // one use left
  UnlockResource(a);
  EXPECT_FALSE(FreeResource(a));
  EXPECT_TRUE(FreeResource(a));  // gone
  EXPECT_EQ(LockResource(a), nullptr);
  // Another module's handle is no resource of this one.
  HINSTANCE self = GetModuleHandle(nullptr);
  EXPECT_EQ(SizeofResource(self, r), 0u);
  EXPECT_EQ(LoadResource(self, r), nullptr);
  EXPECT_EQ(LoadResource(h_, nullptr), nullptr);
  // An unknown handle value is answered with 0, so it is looked up and not followed as a pointer.
  EXPECT_EQ(SizeofResource(h_, reinterpret_cast<HRSRC>(0xFFFF)), 0u);
}

TEST(ModuleResources, HandlesDieWithTheirModule) {
  kv::test::ScopedProgramDirectory scope(KV_TEST_MODULE_DIR);
  HINSTANCE h = LoadLibrary("RESMOD.DLL");
  ASSERT_GT(reinterpret_cast<uintptr_t>(h), 32u);
  HRSRC r = FindResource(h, MAKEINTRESOURCE(7), RT_RCDATA);
  HGLOBAL g = LoadResource(h, r);
  ASSERT_NE(g, nullptr);
  // The resource is still loaded at this point; unloading the module has to end both the resource
  // handle and its memory handle.
  FreeLibrary(h);
  EXPECT_EQ(SizeofResource(h, r), 0u);
  EXPECT_EQ(LoadResource(h, r), nullptr);
  EXPECT_EQ(LockResource(g), nullptr);
  char buf[16];
  EXPECT_EQ(LoadString(h, 1, buf, sizeof buf), 0);
}

TEST(ProgramResources, TheTestProgramHasItsOwn) {
  // A null module means the test program itself, the same as its own handle below.
  EXPECT_EQ(bytesOf(nullptr, MAKEINTRESOURCE(1), "PROG"), "main");
  EXPECT_EQ(bytesOf(GetModuleHandle(nullptr), MAKEINTRESOURCE(1), "prog"), "main");
  char buf[32];
  EXPECT_EQ(LoadString(nullptr, 5, buf, sizeof buf), 14);
  EXPECT_STREQ(buf, "program string");
  // A module without resources has an empty block.
  HINSTANCE dep = GetModuleHandle("LINKDEP");
  ASSERT_NE(dep, nullptr);
  EXPECT_EQ(FindResource(dep, MAKEINTRESOURCE(1), "PROG"), nullptr);
  EXPECT_EQ(LoadString(dep, 5, buf, sizeof buf), 0);
}

TEST(ResourceFile, ReadsTheBlockWithoutLoading) {
  std::optional<kv::ResourceBlock> block = kv::ReadResourceBlockFromFile(moduleFile("resmod.so"));
  ASSERT_TRUE(block);
  // The block was read from the file alone, so the module must not have become loaded.
  EXPECT_EQ(GetModuleHandle("RESMOD"), nullptr);
  const kv::ResourceEntry* e = block->Find("_8BFM", 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(text(e->data), std::string("\0\0Tint...\0", 10));
  EXPECT_EQ(block->String(61245), "Frames");
  EXPECT_EQ(block->String(2), std::nullopt);

  // The same entries as the loaded module serves.
  kv::test::ScopedProgramDirectory scope(KV_TEST_MODULE_DIR);
  HINSTANCE h = LoadLibrary("RESMOD.DLL");
  ASSERT_GT(reinterpret_cast<uintptr_t>(h), 32u);
  const auto& loaded = kv::ModuleStateOf(h)->resources->Entries();
  ASSERT_EQ(loaded.size(), block->Entries().size());
  // Compares the entries pairwise by index, so both ways of reading must also give the same order.
  for (size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_TRUE(loaded[i].type.Matches(block->Entries()[i].type));
    EXPECT_TRUE(loaded[i].name.Matches(block->Entries()[i].name));
    EXPECT_EQ(text(loaded[i].data), text(block->Entries()[i].data));
  }
  FreeLibrary(h);

  // A module without resources has an empty block; other files have none.
  std::optional<kv::ResourceBlock> none = kv::ReadResourceBlockFromFile(moduleFile("failmod.so"));
  // An ELF file without the section yields an empty block, which callers can tell from the missing
  // value given for something that is not ELF, not there or a directory.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Entries().empty());
  TestDir dir;
  EXPECT_FALSE(kv::ReadResourceBlockFromFile(dir.Write("text.eff", "MZ not an ELF file")));
  EXPECT_FALSE(kv::ReadResourceBlockFromFile(dir / "missing.eff"));
  EXPECT_FALSE(kv::ReadResourceBlockFromFile(dir.path()));
}

// A minimal ELF64 file: the null section, the section names and (optionally) a ".kvres" section.
struct ElfImage {
  std::string bytes;
  // Offset of the section header table. makeElf sets it, and section() gives wrong places until
  // then.
  size_t shoff = 0;
  // The put functions copy the value in the host's byte order, so they build a little-endian image
  // on a little-endian host. They do not check the offset; the field must lie inside bytes.
  void put16(size_t at, uint16_t v) { memcpy(&bytes[at], &v, 2); }
  void put32(size_t at, uint32_t v) { memcpy(&bytes[at], &v, 4); }
  void put64(size_t at, uint64_t v) { memcpy(&bytes[at], &v, 8); }
  // Section headers are 64 bytes each, so header 2 starts 128 bytes after shoff.
  size_t section(int i) const { return shoff + 64 * static_cast<size_t>(i); }
  // The span points into bytes, so it ends with this object and with any change that moves the
  // string's storage.
  std::span<const uint8_t> span() const { return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}; }
};

// Lays the file out as a 64-byte header, the name table, the block and last the section headers,
// with the parts after the names aligned to 8. The names end at 64 + 18 = 82, so the block starts
// at 88. Without the section, the block's bytes are still present but no header refers to them.
ElfImage makeElf(const std::vector<uint8_t>& block, bool withSection = true) {
  ElfImage e;
  // Offsets into this table serve as section names: ".shstrtab" starts at 1 and ".kvres" at 11.
  // The explicit 18 keeps the embedded NULs.
  const std::string names = std::string("\0.shstrtab\0.kvres\0", 18);
  e.bytes.assign(64, '\0');
  // The literal is split after \x7f because the 'E' that follows is a hex digit and would become
  // part of the escape.
  memcpy(&e.bytes[0],
         "\x7f"
         "ELF\x02\x01\x01",
         7);
  size_t namesOff = e.bytes.size();
  e.bytes += names;
  while (e.bytes.size() % 8) e.bytes += '\0';
  size_t blockOff = e.bytes.size();
  e.bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
  while (e.bytes.size() % 8) e.bytes += '\0';
  e.shoff = e.bytes.size();
  int count = withSection ? 3 : 2;
  e.bytes.append(64 * static_cast<size_t>(count), '\0');
  e.put16(16, 3);  // ET_DYN
  e.put16(18, 62);
  // From here the header gets the table's offset, the header and entry sizes, the section count
  // and the index of the name table. The damage cases below overwrite these same offsets.
  e.put64(0x28, e.shoff);
  e.put16(0x34, 64);
  e.put16(0x3A, 64);
  e.put16(0x3C, static_cast<uint16_t>(count));
  e.put16(0x3E, 1);
  e.put32(e.section(1), 1);      // ".shstrtab"
  e.put32(e.section(1) + 4, 3);  // SHT_STRTAB
  // In a section header, 0x18 holds the file offset and 0x20 the size.
  e.put64(e.section(1) + 0x18, namesOff);
  e.put64(e.section(1) + 0x20, names.size());
  if (withSection) {
    e.put32(e.section(2), 11);     // ".kvres"
    e.put32(e.section(2) + 4, 1);  // SHT_PROGBITS
    e.put64(e.section(2) + 0x18, blockOff);
    e.put64(e.section(2) + 0x20, block.size());
  }
  return e;
}

// Strings 1 and 17 fall into different blocks of sixteen, so the sample holds more than one string
// entry.
std::vector<uint8_t> sampleBlock() {
  kv::res::Builder b;
  b.AddStrings({{1, "One"}, {17, "Seventeen"}});
  b.Add("_8BFM", 1, kv::res::Bytes().U16(0).Str("Sharpen").Take());
  b.AddRcData("DATA", {1, 2, 3});
  return b.Serialize();
}

// Writes one input for the named fuzzer, creating its folder if needed. A file of the same name is
// replaced, so repeated runs do not pile up.
void writeSeed(const std::string& fuzzer, const std::string& name, const std::string& bytes) {
  std::string dir = std::string(KV_FUZZ_SEED_DIR) + "/" + fuzzer;
  fs::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

TEST(ResourceFile, WalksTheSectionHeadersWithEveryOffsetChecked) {
  const std::vector<uint8_t> block = sampleBlock();
  ElfImage good = makeElf(block);
  std::optional<kv::ResourceBlock> read = kv::ReadResourceBlockFromImage(good.span());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->String(17), "Seventeen");
  ASSERT_NE(read->Find("_8bfm", 1), nullptr);
  writeSeed("elfres", "minimal", good.bytes);
  writeSeed("elfres", "nosection", makeElf(block, false).bytes);

  // The real section count and name table index in section 0, as for very many sections.
  ElfImage extended = good;
  // A count of 0 and an index of 0xFFFF tell the reader to take the real values from section 0:
  // the count 3 from its size field and the index 1 from its link field.
  extended.put16(0x3C, 0);
  extended.put16(0x3E, 0xFFFF);
  extended.put64(extended.section(0) + 0x20, 3);
  extended.put32(extended.section(0) + 0x28, 1);
  read = kv::ReadResourceBlockFromImage(extended.span());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->String(1), "One");
  writeSeed("elfres", "extended", extended.bytes);

  EXPECT_TRUE(kv::ReadResourceBlockFromImage(makeElf(block, false).span())->Entries().empty());

  // Each case breaks one rule in a copy of the good image. The offsets near ~0ull matter most:
  // adding a length to them wraps round to a small number, so a bounds check that simply adds and
  // compares would let them through.
  struct Damage {
    const char* what;
    std::function<void(ElfImage&)> apply;
  } damages[] = {
      {"section table beyond the end", [](ElfImage& e) { e.put64(0x28, e.bytes.size() - 10); }},
      {"section table offset overflows", [](ElfImage& e) { e.put64(0x28, ~0ull - 8); }},
      {"entry size", [](ElfImage& e) { e.put16(0x3A, 40); }},
      {"too many sections", [](ElfImage& e) { e.put16(0x3C, 200); }},
      {"name table index", [](ElfImage& e) { e.put16(0x3E, 7); }},
      {"name table beyond the end", [](ElfImage& e) { e.put64(e.section(1) + 0x20, 1u << 30); }},
      {"name table offset overflows", [](ElfImage& e) { e.put64(e.section(1) + 0x18, ~0ull); }},
      {"block beyond the end", [](ElfImage& e) { e.put64(e.section(2) + 0x20, e.bytes.size()); }},
      {"block offset overflows", [](ElfImage& e) { e.put64(e.section(2) + 0x18, ~0ull - 4); }},
      {"block without bytes", [](ElfImage& e) { e.put32(e.section(2) + 4, 8); }},
      {"extended count too large",
       [](ElfImage& e) {
         // Uses the extended count with the largest value, so that count times 64 cannot be
         // computed in 64 bits without overflow.
         e.put16(0x3C, 0);
         e.put64(e.section(0) + 0x20, ~0ull);
       }},
      {"32-bit", [](ElfImage& e) { e.bytes[4] = 1; }},
      {"big-endian", [](ElfImage& e) { e.bytes[5] = 2; }},
  };
  int n = 0;
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ElfImage e = good;
    d.apply(e);
    EXPECT_FALSE(kv::ReadResourceBlockFromImage(e.span()));
    // Seeds are numbered by position in the table, so inserting a case in the middle changes which
    // file holds which damage.
    writeSeed("elfres", "damaged" + std::to_string(n++), e.bytes);
  }
  // A name that runs off the table's end is no match (and no read beyond it).
  ElfImage unterminated = good;
  // The name starts at 11, and a table of 14 bytes leaves only ".kv". The image itself is still
  // valid, so the result is an empty block and not a refusal.
  unterminated.put64(unterminated.section(1) + 0x20, 14);  // cuts ".kvres" short
  read = kv::ReadResourceBlockFromImage(unterminated.span());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Entries().empty());
  // Every cut of the file is handled.
  for (size_t len = 0; len < good.bytes.size(); ++len) {
    (void)kv::ReadResourceBlockFromImage(good.span().subspan(0, len));
  }
}

TEST(ResourceBlock, BuilderRoundTripAndErrors) {
  kv::res::Builder b;
  b.AddStrings({{0, "zero"}, {15, "fifteen"}, {16, "sixteen"}});
  b.Add(RT_RCDATA, "Mixed", kv::res::Bytes().Raw("x").Take());
  b.Add(RT_RCDATA, 2, kv::res::Bytes().Raw("yz").Take());
  std::vector<uint8_t> bytes = b.Serialize();
  ASSERT_TRUE(b.Errors().empty());
  // The view does not copy: its entries point into bytes, so that vector must outlive the block
  // and stay unchanged.
  std::optional<kv::ResourceBlock> block = kv::ResourceBlock::View(bytes);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->String(0), "zero");
  EXPECT_EQ(block->String(15), "fifteen");
  EXPECT_EQ(block->String(16), "sixteen");
  EXPECT_EQ(block->String(1), std::nullopt);
  // Strings 0..15 form block 1, 16..31 block 2.
  ASSERT_NE(block->Find(RT_STRING, 1), nullptr);
  ASSERT_NE(block->Find(RT_STRING, 2), nullptr);
  EXPECT_EQ(block->Find(RT_STRING, 3), nullptr);
  // Names match without regard to case, as types do.
  EXPECT_EQ(text(block->Find(RT_RCDATA, "MIXED")->data), "x");
  EXPECT_EQ(text(block->Find(RT_RCDATA, 2)->data), "yz");
  writeSeed("elfres", "block", std::string(bytes.begin(), bytes.end()));

  // Every cut and every single-byte change of the header is refused or read safely.
  for (size_t len = 0; len < bytes.size(); ++len)
    EXPECT_FALSE(kv::ResourceBlock::View(std::span<const uint8_t>(bytes.data(), len))) << len;
  for (size_t i = 0; i < 64 && i < bytes.size(); ++i) {
    std::vector<uint8_t> changed = bytes;
    changed[i] ^= 0xFF;
    // A changed byte need not make the block invalid. If the view accepts it, the data of all
    // entries must still lie inside the buffer.
    if (auto c = kv::ResourceBlock::View(changed)) {
      for (const kv::ResourceEntry& e : c->Entries()) {
        EXPECT_GE(e.data.data(), changed.data());
        EXPECT_LE(e.data.data() + e.data.size(), changed.data() + changed.size());
      }
    }
  }

  kv::res::Builder dup;
  dup.AddString(5, "a");
  dup.AddString(5, "b");
  dup.Add("T", 1, {});
  dup.Add("t", 1, {});
  dup.AddBitmapFile(1, "/nonexistent/file.bmp");
  // Any error leaves the result empty, so a faulty block cannot be used by mistake.
  EXPECT_TRUE(dup.Serialize().empty());
  // The errors are gathered instead of stopping at the first: the second string 5, type "t"
  // repeating "T" with the same id, and the bitmap file that cannot be read.
  EXPECT_EQ(dup.Errors().size(), 3u);
}

}  // namespace
