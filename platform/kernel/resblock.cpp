// Resource names, the parsed resource block, and the ELF reader that finds a module file's block
// without loading it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/kernel/resformat.h"
#include "platform/kernel/resource.h"

namespace kv {

namespace {

// Folds only A to Z and ignores the locale, so bytes above 0x7F in a name must match exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

}  // namespace

// Accepts the three usual spellings of a name: an integer packed into the pointer, "#" followed by
// decimal digits, or plain text. The pointer test has to come first, because a packed integer must
// not be dereferenced.
ResName::ResName(const char* s) {
  if (IS_INTRESOURCE(s)) {
    isId = true;
    id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(s));
    return;
  }
  if (s[0] == '#' && s[1]) {
    uint32_t v = 0;
    const char* p = s + 1;
    // Stopping once v passes 0xFFFF keeps the multiplication from overflowing. "#123" becomes id
    // 123; "#70000" ends with v = 70000 and "#12a" stops at the 'a', so both fall through and stay
    // text.
    for (; *p >= '0' && *p <= '9' && v <= 0xFFFF; ++p) v = v * 10 + static_cast<uint32_t>(*p - '0');
    if (!*p && v <= 0xFFFF) {
      isId = true;
      id = static_cast<uint16_t>(v);
      return;
    }
  }
  isId = false;
  text = s;
}

// An id never matches a text, even one that spells the same number. Texts compare without ASCII
// case.
bool ResName::Matches(const ResName& other) const {
  if (isId != other.isId) return false;
  return isId ? id == other.id : sameText(text, other.text);
}

ResourceBlock::ResourceBlock(ResourceBlock&& o) noexcept { *this = std::move(o); }

ResourceBlock& ResourceBlock::operator=(ResourceBlock&& o) noexcept {
  // Entries view either owned_ (whose heap buffer moves along) or outside memory.
  owned_ = std::move(o.owned_);
  entries_ = std::move(o.entries_);
  return *this;
}

// The entries point into `bytes`, so the caller must keep that memory alive and unchanged for as
// long as the block is used.
std::optional<ResourceBlock> ResourceBlock::View(std::span<const uint8_t> bytes) {
  ResourceBlock b;
  if (!b.Parse(bytes)) return std::nullopt;
  return b;
}

// The bytes are moved into the block before parsing, so that the entries view the buffer the block
// keeps. Parsing first and moving afterwards would tie them to the argument instead.
std::optional<ResourceBlock> ResourceBlock::Own(std::vector<uint8_t> bytes) {
  ResourceBlock b;
  b.owned_ = std::move(bytes);
  if (!b.Parse(b.owned_)) return std::nullopt;
  return b;
}

// Checks the header, then that entry table, string pool and data area follow each other in that
// order within `total`, and only then reads the entries. Bytes after `total` are ignored. On
// failure no entries remain.
bool ResourceBlock::Parse(std::span<const uint8_t> bytes) {
  using namespace resformat;
  entries_.clear();
  const uint8_t* p = bytes.data();
  if (bytes.size() < kHeaderSize || std::memcmp(p, kMagic, 4) != 0 || U32(p + 4) != kVersion) return false;
  // The fields are widened to 64 bits so that the sums and products below cannot wrap: a count of
  // 0xFFFFFFFF times 16 would not fit in 32 bits and could slip past the range checks.
  const uint64_t count = U32(p + 8), poolOff = U32(p + 12), poolSize = U32(p + 16), dataOff = U32(p + 20),
                 dataSize = U32(p + 24), total = U32(p + 28);
  if (total > bytes.size() || total < kHeaderSize) return false;
  if (kHeaderSize + count * kEntrySize > total) return false;
  if (poolOff < kHeaderSize + count * kEntrySize || poolOff + poolSize > total) return false;
  if (dataOff < poolOff + poolSize || dataOff + dataSize > total) return false;
  const uint8_t* pool = p + poolOff;
  const uint8_t* data = p + dataOff;

  // Turns a stored type or name value into a ResName. With a pool, 0x10008 means offset 8: a
  // two-byte length there, then the text, then a NUL that must sit exactly where the length says.
  auto name = [&](uint32_t v, ResName& out) {
    if (v < kStringRef) {
      out = ResName(static_cast<int>(v));
      return true;
    }
    uint64_t off = v - kStringRef;
    if (off + 2 > poolSize) return false;
    uint64_t len = U16(pool + off);
    if (off + 2 + len + 1 > poolSize || pool[off + 2 + len] != 0) return false;
    out.isId = false;
    out.id = 0;
    // Assigned directly instead of through the ResName constructor, so a pooled text that begins
    // with '#' stays text.
    out.text.assign(reinterpret_cast<const char*>(pool + off + 2), len);
    return true;
  };

  // The table size check above bounds count by the bytes present, so a damaged count cannot cause
  // a huge reservation here.
  entries_.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = p + kHeaderSize + i * kEntrySize;
    ResourceEntry entry;
    uint64_t off = U32(e + 8), size = U32(e + 12);
    // Data offsets count from the start of the data area, not of the block. One bad entry rejects
    // the whole block.
    if (!name(U32(e), entry.type) || !name(U32(e + 4), entry.name) || off + size > dataSize) {
      entries_.clear();
      return false;
    }
    entry.data = std::span<const uint8_t>(data + off, size);
    entries_.push_back(std::move(entry));
  }
  return true;
}

// Linear search in which the first match wins. The pointer refers to an element of entries_ and
// dies with it; resource.cpp uses that address as a key.
const ResourceEntry* ResourceBlock::Find(const ResName& type, const ResName& name) const {
  for (const ResourceEntry& e : entries_)
    if (e.type.Matches(type) && e.name.Matches(name)) return &e;
  return nullptr;
}

// Strings have no entries of their own: sixteen share one RT_STRING entry. Id 61245 is in entry
// 61245 / 16 + 1 = 3828, slot 61245 % 16 = 13.
std::optional<std::string> ResourceBlock::String(UINT id) const {
  using namespace resformat;
  if (id > 0xFFFF) return std::nullopt;
  const ResourceEntry* e = Find(RT_STRING, static_cast<int>(id / kStringsPerBlock + 1));
  if (!e) return std::nullopt;
  size_t pos = 0;
  const auto& d = e->data;
  // Slots vary in length, so reaching slot 13 means stepping over slots 0 to 12, each a two-byte
  // length and that many bytes. Every step is checked against the entry's end.
  for (UINT i = 0; i <= id % kStringsPerBlock; ++i) {
    if (pos + 2 > d.size()) return std::nullopt;
    size_t len = U16(d.data() + pos);
    pos += 2;
    if (pos + len > d.size()) return std::nullopt;
    if (i == id % kStringsPerBlock) {
      if (len == 0) return std::nullopt;  // an empty slot: no such string
      return std::string(reinterpret_cast<const char*>(d.data() + pos), len);
    }
    pos += len;
  }
  return std::nullopt;
}

namespace {

// Reads `len` bytes at `off` of the file into out; false when they are not all there.
using ReadAt = std::function<bool(uint64_t off, size_t len, uint8_t* out)>;

constexpr uint64_t kMaxSections = 0xFFFF;
// These limits cap what is allocated on the word of a section header: 16 MiB for the name table
// and 64 MiB for the block.
constexpr uint64_t kMaxNames = 16u << 20;
constexpr uint64_t kMaxBlock = 64u << 20;
constexpr uint32_t kSHT_NOBITS = 8;
constexpr uint16_t kSHN_XINDEX = 0xFFFF;
constexpr size_t kShdrSize = 64;

// Looks the section up by name through the section headers, fetching bytes only through `read`, so
// memory images and files share the logic. An empty block means a readable ELF file without
// resources; nullopt means the file is malformed, unsupported or unreadable.
std::optional<ResourceBlock> readElf(uint64_t fileSize, const ReadAt& read) {
  using resformat::U16;
  using resformat::U32;
  using resformat::U64;
  uint8_t eh[64];
  if (fileSize < sizeof eh || !read(0, sizeof eh, eh)) return std::nullopt;
  if (eh[0] != 0x7F || eh[1] != 'E' || eh[2] != 'L' || eh[3] != 'F') return std::nullopt;
  if (eh[4] != 2 || eh[5] != 1) return std::nullopt;  // 64-bit, little-endian
  uint64_t shoff = U64(eh + 0x28);
  uint64_t shentsize = U16(eh + 0x3A);
  uint64_t shnum = U16(eh + 0x3C);
  uint64_t shstrndx = U16(eh + 0x3E);
  if (shoff == 0) return ResourceBlock();  // no section headers: no block
  if (shentsize != kShdrSize || shoff > fileSize || fileSize - shoff < kShdrSize) return std::nullopt;

  // Dividing the remaining bytes by the header size bounds the index without computing an end
  // offset that could overflow.
  auto header = [&](uint64_t i, uint8_t* out) {
    if (i >= (fileSize - shoff) / kShdrSize) return false;
    return read(shoff + i * kShdrSize, kShdrSize, out);
  };
  uint8_t sh[kShdrSize];
  if (shnum == 0 || shstrndx == kSHN_XINDEX) {  // the real values sit in section 0
    if (!header(0, sh)) return std::nullopt;
    // Only the field that carries its marker is replaced; the other keeps its value from the ELF
    // header.
    if (shnum == 0) shnum = U64(sh + 0x20);
    if (shstrndx == kSHN_XINDEX) shstrndx = U32(sh + 0x28);
  }
  if (shnum == 0 || shnum > kMaxSections || shnum > (fileSize - shoff) / kShdrSize || shstrndx >= shnum)
    return std::nullopt;

  if (!header(shstrndx, sh)) return std::nullopt;
  uint64_t namesOff = U64(sh + 0x18), namesSize = U64(sh + 0x20);
  // The offset is tested before it is subtracted, since fileSize - namesOff would wrap for an
  // offset past the end. With 1000 bytes, offset 990 and size 20, only 10 bytes remain and the
  // table is refused.
  if (U32(sh + 4) == kSHT_NOBITS || namesSize > kMaxNames || namesOff > fileSize || namesSize > fileSize - namesOff)
    return std::nullopt;
  std::vector<uint8_t> names(namesSize);
  if (namesSize && !read(namesOff, namesSize, names.data())) return std::nullopt;

  const std::string wanted = kResourceSection;
  for (uint64_t i = 0; i < shnum; ++i) {
    if (!header(i, sh)) return std::nullopt;
    uint64_t nameOff = U32(sh);
    if (nameOff >= namesSize) continue;
    size_t len = 0;
    while (nameOff + len < namesSize && names[nameOff + len]) ++len;
    if (nameOff + len >= namesSize) continue;  // not terminated inside the table
    if (std::string_view(reinterpret_cast<const char*>(&names[nameOff]), len) != wanted) continue;
    uint64_t off = U64(sh + 0x18), size = U64(sh + 0x20);
    if (U32(sh + 4) == kSHT_NOBITS || size > kMaxBlock || off > fileSize || size > fileSize - off) return std::nullopt;
    std::vector<uint8_t> block(size);
    if (size && !read(off, size, block.data())) return std::nullopt;
    // The first section of that name decides: if its block does not parse, the result is nullopt
    // and later sections are not tried.
    return ResourceBlock::Own(std::move(block));
  }
  return ResourceBlock();
}

}  // namespace

// readElf copies the section into a block that owns it, so the result does not depend on `file`
// afterwards.
std::optional<ResourceBlock> ReadResourceBlockFromImage(std::span<const uint8_t> file) {
  return readElf(file.size(), [&](uint64_t off, size_t len, uint8_t* out) {
    if (off > file.size() || len > file.size() - off) return false;
    std::memcpy(out, file.data() + off, len);
    return true;
  });
}

std::optional<ResourceBlock> ReadResourceBlockFromFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Only a regular file has an st_size that can serve as the limit for the range checks in
  // readElf.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  auto result = readElf(static_cast<uint64_t>(st.st_size), [&](uint64_t off, size_t len, uint8_t* out) {
    size_t done = 0;
    // pread may return fewer bytes than asked, so the loop continues from what has arrived. A
    // result of 0 means the file ended early, for example because it was truncated after fstat,
    // and counts as failure.
    while (done < len) {
      ssize_t n = pread(fd, out + done, len - done, static_cast<off_t>(off + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  });
  close(fd);
  return result;
}

}  // namespace kv
