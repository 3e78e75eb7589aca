/*
 * Parses the executable by hand, from either a file path or a block of bytes. Each public reader
 * wraps its input in a source class with the same Seek and Read calls, and the template Read
 * handles both alike. Control runs forward through the DOS header, the Windows header, the type
 * table, the type names and the resource text, and returns FALSE at the first check that fails.
 * The caller's buffer is written only on success. Name, offset and type are members that the next
 * call overwrites.
 */
#include "filterhost/CNEResourceReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kernel/misc.h"

namespace {

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kWindowsHeaderSize = 64;
constexpr size_t kTypeInfoSize = 8;
constexpr size_t kNameInfoSize = 12;
constexpr uint16_t kMZ = 0x5A4D;
constexpr uint16_t kNE = 0x454E;
constexpr uint8_t kTargetWindows = 2;
constexpr uint16_t kOldestWindows = 0x0300;

// Builds the value from single bytes, low byte first, so p needs no alignment: 4D 5A gives 0x5A4D,
// which is kMZ.
uint16_t u16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const BYTE* p) { return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16; }

// A file read through open, lseek and read.
class FileSource {
 public:
  explicit FileSource(LPCSTR path) : m_fd(path ? open(path, O_RDONLY | O_CLOEXEC) : -1) {}
  ~FileSource() {
    if (m_fd >= 0) close(m_fd);
  }
  // Two copies would close the same descriptor twice.
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  int64_t Length() {
    const off_t end = lseek(m_fd, 0, SEEK_END);
    return end < 0 ? -1 : end;
  }
  int64_t Seek(uint64_t position) {
    if (position > static_cast<uint64_t>(INT64_MAX)) return -1;
    return lseek(m_fd, static_cast<off_t>(position), SEEK_SET);
  }
  // read may deliver less than asked, so the loop continues until n bytes, end of file or an
  // error. The short count is what readAll turns into a failure.
  size_t Read(BYTE* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
      const ssize_t got = read(m_fd, buffer + done, n - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

 private:
  int m_fd;
};

// The bytes of a whole file, read the same way.
class MemorySource {
 public:
  MemorySource(const BYTE* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
  bool IsOpen() const { return m_bytes != nullptr || m_size == 0; }
  int64_t Length() const { return static_cast<int64_t>(m_size); }
  int64_t Seek(uint64_t position) {
    if (position > static_cast<uint64_t>(INT64_MAX)) return -1;
    m_position = position;
    return static_cast<int64_t>(position);
  }
  size_t Read(BYTE* buffer, size_t n) {
    // Seek accepts positions past the end, as lseek does. This test keeps the subtraction below
    // from wrapping.
    if (m_position >= m_size) return 0;
    const size_t got = static_cast<size_t>(std::min<uint64_t>(n, m_size - m_position));
    std::memcpy(buffer, m_bytes + m_position, got);
    m_position += got;
    return got;
  }

 private:
  const BYTE* m_bytes;
  size_t m_size;
  uint64_t m_position = 0;
};

// Seeks to a position that must be reached exactly and lie within the file.
template <class Source>
bool seekExactly(Source& source, uint64_t position, int64_t length) {
  // The cast needs a length that is not negative, which Read checks first. A position equal to the
  // length passes, and the read that follows then comes back short.
  return position <= static_cast<uint64_t>(length) && source.Seek(position) == static_cast<int64_t>(position);
}

template <class Source>
bool readAll(Source& source, BYTE* buffer, size_t n) {
  return source.Read(buffer, n) == n;
}

// Only a type's first resource is kept. hasEntry tells a type with no resources from one whose
// first offset is 0.
struct TypeInfo {
  uint16_t id;
  bool hasEntry;
  uint16_t firstOffset;
};

}  // namespace

template <class Source>
BOOL CNEResourceReader::Read(Source& source, LPCSTR type, LPSTR buffer) {
  m_strType = type ? type : "";
  m_dwOffset = 0;
  if (!source.IsOpen()) return FALSE;
  const int64_t length = source.Length();
  if (length < 0) return FALSE;

  // DOS header.
  BYTE dos[kDosHeaderSize];
  if (source.Seek(0) != 0 || !readAll(source, dos, sizeof dos)) return FALSE;
  if (u16(dos) != kMZ) return FALSE;
  const uint32_t lfanew = u32(dos + 60);
  // The length is compared before 64 is subtracted from it, because the unsigned difference would
  // wrap for a shorter file. The last test leaves room for the whole Windows header.
  if (lfanew < kDosHeaderSize || length < static_cast<int64_t>(kWindowsHeaderSize) ||
      lfanew > static_cast<uint64_t>(length) - kWindowsHeaderSize)
    return FALSE;

  // Windows header.
  BYTE ne[kWindowsHeaderSize];
  if (!seekExactly(source, lfanew, length) || !readAll(source, ne, sizeof ne)) return FALSE;
  if (u16(ne) != kNE || ne[0x36] != kTargetWindows) return FALSE;
  const uint16_t expected = u16(ne + 0x3E);
  if (expected < kOldestWindows || expected > GetVersion()) return FALSE;
  const uint16_t tableOffset = u16(ne + 0x24);
  if (tableOffset == 0) return FALSE;
  // Offsets in the header count from the header itself: lfanew 0x80 and tableOffset 0x40 put the
  // table at 0xC0.
  const uint64_t table = static_cast<uint64_t>(lfanew) + tableOffset;

  // Alignment shift and the type list.
  BYTE word[2];
  if (!seekExactly(source, table, length) || !readAll(source, word, sizeof word)) return FALSE;
  const uint16_t shift = u16(word);
  // With a 16-bit offset and a shift of at most 16, the position computed below stays under 4 GB
  // plus 2.
  if (shift > 16) return FALSE;

  std::vector<TypeInfo> types;
  std::vector<BYTE> entries;
  // Type blocks follow one another without gaps, so reading on needs no seek. Id 0 ends the list;
  // a file that ends before it is refused.
  for (;;) {
    BYTE info[kTypeInfoSize];
    if (!readAll(source, info, sizeof info)) return FALSE;
    const uint16_t id = u16(info);
    if (id == 0) break;
    const size_t count = u16(info + 2);
    // The count is 16 bits wide, so this is at most 65535 * 12 = 786420 bytes. The entries must be
    // read even though one is used, to reach the next type block.
    entries.resize(count * kNameInfoSize);
    if (!readAll(source, entries.data(), entries.size())) return FALSE;
    types.push_back(TypeInfo{id, count > 0, count > 0 ? u16(entries.data()) : uint16_t{0}});
  }

  // The named types, compared with the wanted name.
  const TypeInfo* found = nullptr;
  for (const TypeInfo& t : types) {
    // The high bit marks a numbered type, which has no name. Otherwise the id is the offset, from
    // the table's start, of a length byte and the name.
    if (t.id & 0x8000) continue;
    BYTE nameLength;
    if (!seekExactly(source, table + t.id, length) || !readAll(source, &nameLength, 1)) return FALSE;
    char name[256];
    if (!readAll(source, reinterpret_cast<BYTE*>(name), nameLength)) return FALSE;
    // Lengths are compared first because the stored name has no terminating zero. Case matters. A
    // matching type without resources is passed over and the search goes on.
    if (m_strType.size() == nameLength && std::memcmp(name, m_strType.data(), nameLength) == 0 && t.hasEntry) {
      found = &t;
      break;
    }
  }
  if (!found) return FALSE;
  m_dwOffset = found->firstOffset;

  // The resource's text, past its first word.
  const uint64_t data = (static_cast<uint64_t>(m_dwOffset) << shift) + 2;
  // Offset 0x50 with shift 4 gives 0x500, plus 2 for the skipped word: 0x502.
  if (source.Seek(data) != static_cast<int64_t>(data)) return FALSE;
  // Two zero bytes stand in for the skipped word, because NameFromResource expects its data to
  // begin with one.
  BYTE text[2 + kResourceTextMax] = {};
  const size_t got = source.Read(text + 2, kResourceTextMax);
  const size_t n = NameFromResource(text, 2 + got, m_szName);
  if (buffer) std::memcpy(buffer, m_szName, n + 1);
  return TRUE;
}

size_t CNEResourceReader::NameFromResource(const BYTE* data, size_t size, char* name) {
  const BYTE* text = size > 2 ? data + 2 : data;
  const size_t got = size > 2 ? std::min<size_t>(size - 2, kResourceTextMax) : 0;
  size_t n = 0;
  // Stopping at 127 characters leaves the last byte of name for the zero. The bytes "Blur", TAB,
  // "x" after the first word give "Blur" and 4.
  while (n < got && n < static_cast<size_t>(kNameSize - 1) && text[n] != 0 && text[n] != '\t' && text[n] != '\n' &&
         text[n] != '\r')
    ++n;
  if (n) std::memcpy(name, text, n);
  name[n] = 0;
  return n;
}

BOOL CNEResourceReader::ReadName(LPCSTR file, LPCSTR type, LPSTR buffer) {
  FileSource source(file);
  return Read(source, type, buffer);
}

BOOL CNEResourceReader::ReadNameFromImage(const BYTE* image, size_t size, LPCSTR type, LPSTR buffer) {
  MemorySource source(image, size);
  return Read(source, type, buffer);
}
