/*
 * Collects resource descriptions in a Builder and turns them into one serialised block, which the
 * generator's main writes to disk. Table functions register themselves during static
 * initialisation; GeneratorMain then runs them all on one Builder and calls Serialize. Problems do
 * not stop a run: they gather in the Builder's error list, so one run can report several.
 * Serialize can add errors itself and returns an empty block if there are any, so the list has to
 * be checked after that call.
 */
#include "platform/kernel/resbuild.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/kernel/resformat.h"

namespace kv::res {

Bytes& Bytes::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

// Shifting puts the low byte first whatever the byte order of the build host, matching the readers
// in resformat.h.
Bytes& Bytes::U16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

Bytes& Bytes::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return *this;
}

Bytes& Bytes::Str(std::string_view s) {
  Raw(s);
  bytes_.push_back(0);
  return *this;
}

Bytes& Bytes::Raw(std::string_view s) {
  bytes_.insert(bytes_.end(), s.begin(), s.end());
  return *this;
}

Bytes& Bytes::Raw(const std::vector<uint8_t>& v) {
  bytes_.insert(bytes_.end(), v.begin(), v.end());
  return *this;
}

// The guard also covers n = 0, for which the remainder would be undefined.
Bytes& Bytes::Align(size_t n) {
  if (n > 1)
    while (bytes_.size() % n) bytes_.push_back(0);
  return *this;
}

namespace {

std::string describe(const ResName& n) { return n.isId ? std::to_string(n.id) : "\"" + n.text + "\""; }

// An empty file is a success with no bytes; only a failed open or a read error gives false.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// Uses the same matching as ResourceBlock::Find, so names that differ only in ASCII case collide
// here. Without the check the second entry could never be found, as Find stops at the first.
void Builder::Add(const ResName& type, const ResName& name, std::vector<uint8_t> bytes) {
  for (const Entry& e : entries_) {
    if (e.type.Matches(type) && e.name.Matches(name)) {
      errors_.push_back("resource " + describe(name) + " of type " + describe(type) + " defined twice");
      return;
    }
  }
  // The pool stores a name's length in 16 bits, so a longer name would be written with a truncated
  // length.
  if (!type.isId && type.text.size() > 0xFFFF) errors_.push_back("type name too long");
  if (!name.isId && name.text.size() > 0xFFFF) errors_.push_back("resource name too long");
  if (bytes.size() > 0x7FFFFFFF) errors_.push_back("resource " + describe(name) + " too large");
  entries_.push_back(Entry{type, name, std::move(bytes)});
}

// Only records the string; grouping into blocks waits for Serialize, so ids may come in any order.
void Builder::AddString(UINT id, std::string_view text) {
  if (id > 0xFFFF) {
    errors_.push_back("string id " + std::to_string(id) + " beyond 65535");
    return;
  }
  for (auto& [known, s] : strings_) {
    if (known == id) {
      errors_.push_back("string " + std::to_string(id) + " defined twice");
      return;
    }
  }
  if (text.size() > 0xFFFF) {
    errors_.push_back("string " + std::to_string(id) + " too long");
    return;
  }
  strings_.emplace_back(id, std::string(text));
}

void Builder::AddStrings(std::initializer_list<std::pair<UINT, std::string_view>> strings) {
  for (auto& [id, text] : strings) AddString(id, text);
}

void Builder::AddBitmapFile(const ResName& name, const std::string& path) {
  std::vector<uint8_t> file;
  inputs_.push_back(path);
  if (!readFile(path, file)) {
    errors_.push_back("cannot read " + path);
    return;
  }
  // Requiring 26 bytes also guarantees that begin() + 14 below lies inside the file.
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') {
    errors_.push_back(path + " is not a BMP file");
    return;
  }
  Add(RT_BITMAP, name, std::vector<uint8_t>(file.begin() + 14, file.end()));
}

void Builder::AddFile(const ResName& type, const ResName& name, const std::string& path) {
  std::vector<uint8_t> file;
  inputs_.push_back(path);
  if (!readFile(path, file)) {
    errors_.push_back("cannot read " + path);
    return;
  }
  Add(type, name, std::move(file));
}

// Builds string blocks, then the entry table, pool and data side by side, and joins them once
// their sizes are known. It works on a copy of the entries, so the Builder's own list does not
// gain the string blocks.
std::vector<uint8_t> Builder::Serialize() const {
  using namespace resformat;
  // String tables: blocks of 16 strings, string n in block n / 16 + 1.
  std::vector<Entry> all = entries_;
  // An ordered map writes the blocks by ascending id, whatever order the strings were added in.
  std::map<UINT, std::vector<std::string>> blocks;
  for (auto& [id, text] : strings_) {
    auto& block = blocks[id / kStringsPerBlock + 1];
    // Makes sixteen slots on first use and leaves filled ones alone later. Slots without a string
    // stay empty and are written as length 0, which the reader takes as no string.
    block.resize(kStringsPerBlock);
    block[id % kStringsPerBlock] = text;
  }
  for (auto& [blockId, texts] : blocks) {
    Bytes b;
    for (const std::string& t : texts) b.U16(static_cast<uint16_t>(t.size())).Raw(t);
    // Catches an RT_STRING entry added by hand through Add whose id equals a generated block's.
    for (const Entry& e : all)
      if (e.type.Matches(RT_STRING) && e.name.Matches(static_cast<int>(blockId)))
        errors_.push_back("string block " + std::to_string(blockId) + " defined twice");
    all.push_back(Entry{RT_STRING, static_cast<int>(blockId), b.Take()});
  }
  if (!errors_.empty()) return {};

  Bytes pool;
  std::map<std::string, uint32_t> pooled;
  // Gives the table value for a type or name, pooling each distinct text once. If "_8BFM" comes
  // first it gets 0x10000 and takes 2 + 5 + 1 = 8 bytes, so the next text gets 0x10008. Sharing is
  // by exact spelling, so "Foo" and "foo" are stored separately.
  auto ref = [&](const ResName& n) -> uint32_t {
    if (n.isId) return n.id;
    auto it = pooled.find(n.text);
    if (it != pooled.end()) return it->second;
    uint32_t v = kStringRef + static_cast<uint32_t>(pool.Size());
    pool.U16(static_cast<uint16_t>(n.text.size())).Str(n.text);
    pooled[n.text] = v;
    return v;
  };
  Bytes table, data;
  for (const Entry& e : all) {
    uint32_t type = ref(e.type), name = ref(e.name);
    // Padding must come before the offset is taken. After an entry of 5 bytes at offset 0 the next
    // one starts at 8, while the table still records the true size, 5.
    data.Align(4);
    table.U32(type).U32(name).U32(static_cast<uint32_t>(data.Size())).U32(static_cast<uint32_t>(e.bytes.size()));
    data.Raw(e.bytes);
  }
  // Padding the pool before its size is used keeps dataOff a multiple of 4, as header and table
  // already are. One entry with numeric ids and 10 bytes gives poolOff 48, dataOff 48 and total
  // 58.
  pool.Align(4);
  const uint32_t poolOff = kHeaderSize + static_cast<uint32_t>(table.Size());
  const uint32_t dataOff = poolOff + static_cast<uint32_t>(pool.Size());
  const uint32_t total = dataOff + static_cast<uint32_t>(data.Size());
  Bytes out;
  out.Raw(std::string_view(kMagic, 4))
      .U32(kVersion)
      .U32(static_cast<uint32_t>(all.size()))
      .U32(poolOff)
      .U32(static_cast<uint32_t>(pool.Size()))
      .U32(dataOff)
      .U32(static_cast<uint32_t>(data.Size()))
      .U32(total);
  // Take empties a writer, so this must follow the size reads above.
  out.Raw(table.Take()).Raw(pool.Take()).Raw(data.Take());
  return out.Take();
}

namespace {
// A function-local static is built on first use, so registrations from other source files work
// whatever order their static initialisers run in.
std::vector<std::pair<const char*, TableFunction>>& tables() {
  static std::vector<std::pair<const char*, TableFunction>> t;
  return t;
}
}  // namespace

// The result exists so that KV_RESOURCES can initialise a static variable with the call, which
// makes it run before main.
bool RegisterTable(const char* name, TableFunction f) {
  tables().emplace_back(name, f);
  return true;
}

void BuildAll(Builder& b) {
  for (auto& [name, f] : tables()) f(b);
}

// Keeps the source path up to its last slash: "res/a.cpp" and "bars.bmp" give "res/bars.bmp".
// Without a slash the name is returned alone.
std::string Beside(const char* sourceFile, const char* name) {
  std::string s = sourceFile;
  size_t slash = s.rfind('/');
  return (slash == std::string::npos ? std::string() : s.substr(0, slash + 1)) + name;
}

// Exits with 2 for missing arguments, 1 for resource or block output errors, and 0 otherwise.
int GeneratorMain(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s block-file [dependency-file]\n", argv[0]);
    return 2;
  }
  Builder b;
  BuildAll(b);
  std::vector<uint8_t> block = b.Serialize();
  if (!b.Errors().empty()) {
    for (const std::string& e : b.Errors()) std::fprintf(stderr, "%s: error: %s\n", argv[0], e.c_str());
    return 1;
  }
  // Writing under a temporary name and renaming leaves the previous block in place if the run
  // stops midway. The inner scope closes the stream, and so flushes it, before the rename.
  std::string temp = std::string(argv[1]) + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (!out) {
      std::fprintf(stderr, "%s: error: cannot write %s\n", argv[0], temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "%s: error: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  if (argc > 2) {
    std::ofstream dep(argv[2], std::ios::trunc);
    auto escape = [](const std::string& p) {
      std::string r;
      for (char c : p) {
        if (c == ' ' || c == '#' || c == '\\') r += '\\';
        if (c == '$') r += '$';
        r += c;
      }
      return r;
    };
    dep << escape(argv[1]) << ":";
    for (const std::string& in : b.Inputs()) dep << " \\\n  " << escape(in);
    dep << "\n";
  }
  return 0;
}

}  // namespace kv::res
