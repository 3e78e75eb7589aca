// Building a module's resource block at build time.
//
// A module's res/*.cpp files describe its resources with KV_RESOURCES blocks:
//
//   #include "platform/kernel/resbuild.h"
//   KV_RESOURCES(strings) {
//     b.AddStrings({{61245, "Frames"}, {61246, "Samples"}});
//     b.Add("_8BFM", 1, kv::res::Bytes().U16(0).Str("Tint...").Take());
//     b.AddBitmapFile(102, KV_RES_FILE("bars.bmp"));
//   }
//
// kv_add_resources(target res/a.cpp ...) (cmake/KvResources.cmake) compiles those files into a
// small host program linked with kvresbuild, runs it at build time to write the block, and embeds
// the block in the module's ELF section ".kvres", exported as kvResourceBlock and
// kvResourceBlockSize. Other areas add builders for their record types (dialogs, menus,
// accelerators) on top of Builder::Add: an entry is a type, a name and its bytes.
//
// Block layout (little-endian), checked in full by the reader:
//   header  "KVRS", u32 version (1), u32 entry count, u32 string pool offset, u32 string pool size,
//           u32 data offset, u32 data size, u32 total size
//   entries u32 type, u32 name, u32 data offset (from the data area), u32 data size; a type or
//           name below 0x10000 is an id, else (value - 0x10000) is an offset into the string pool
//   pool    for each string: u16 length, the bytes, a NUL
//   data    each entry's bytes, 4-byte aligned
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/resource.h"

namespace kv::res {

// Little-endian byte writer for resource records.
class Bytes {
 public:
  Bytes& U8(uint8_t v);
  Bytes& U16(uint16_t v);
  Bytes& U32(uint32_t v);
  Bytes& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& Str(std::string_view s);  // the characters and a NUL
  Bytes& Raw(std::string_view s);  // the characters only
  Bytes& Raw(const std::vector<uint8_t>& v);
  Bytes& Align(size_t n);  // zero bytes up to a multiple of n
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class Builder {
 public:
  // Any type and name. A second entry with the same type and name is an error (Serialize fails).
  void Add(const ResName& type, const ResName& name, std::vector<uint8_t> bytes);
  // One string of the string table; an id used twice is an error.
  void AddString(UINT id, std::string_view text);
  void AddStrings(std::initializer_list<std::pair<UINT, std::string_view>> strings);
  void AddRcData(const ResName& name, std::vector<uint8_t> bytes) { Add(RT_RCDATA, name, std::move(bytes)); }
  // A BMP file as RT_BITMAP: the packed DIB after the 14-byte file header, as the platform stores it.
  void AddBitmapFile(const ResName& name, const std::string& path);
  // A whole file as the entry's bytes.
  void AddFile(const ResName& type, const ResName& name, const std::string& path);

  // The files read so far (for the build's dependency list).
  const std::vector<std::string>& Inputs() const { return inputs_; }
  // The errors met so far (missing files, duplicates); the block is not written when there are any.
  const std::vector<std::string>& Errors() const { return errors_; }
  // The serialised block (string tables grouped into blocks of 16).
  std::vector<uint8_t> Serialize() const;

 private:
  struct Entry {
    ResName type;
    ResName name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Entry> entries_;
  std::vector<std::pair<UINT, std::string>> strings_;
  std::vector<std::string> inputs_;
  mutable std::vector<std::string> errors_;
};

// The tables registered by KV_RESOURCES in this program, in link order.
using TableFunction = void (*)(Builder& b);
bool RegisterTable(const char* name, TableFunction f);
void BuildAll(Builder& b);

// `name` next to the source file `sourceFile` (use KV_RES_FILE).
std::string Beside(const char* sourceFile, const char* name);

// The resource generator's main: runs every table and writes the block to argv[1], and a
// dependency file to argv[2] when given. Returns the exit status.
int GeneratorMain(int argc, char** argv);

}  // namespace kv::res

#define KV_RES_FILE(name) ::kv::res::Beside(__FILE__, name)

#define KV_RESOURCES(table)                                         \
  static void kvResTable_##table(::kv::res::Builder& b);            \
  [[maybe_unused]] static const bool kvResTableRegistered_##table = \
      ::kv::res::RegisterTable(#table, &kvResTable_##table);        \
  static void kvResTable_##table(::kv::res::Builder& b)
