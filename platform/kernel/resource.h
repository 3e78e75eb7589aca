// Resources of a module: one serialised block per module (built from its res/ tables, see
// resbuild.h), read from a loaded module through the handle, or from a module file without
// loading it.
//
// Names and types are integers (MAKEINTRESOURCE(id), or the string "#id") or strings, compared
// without case. String tables are RT_STRING entries of 16 strings: string n lives in block
// n / 16 + 1 at index n % 16.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/windef.h"

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// hinst NULL: the main program. NULL when the module has no such resource.
KVAPI HRSRC FindResource(HINSTANCE hinst, LPCSTR name, LPCSTR type);
// A global memory handle holding a copy of the resource; loading it again returns the same handle
// and counts one more use. NULL for a bad handle.
KVAPI HGLOBAL LoadResource(HINSTANCE hinst, HRSRC res);
KVAPI void* LockResource(HGLOBAL h);
// Counts one use down and frees the copy at zero. FALSE on success (as the platform), TRUE when h
// is not a loaded resource.
KVAPI BOOL FreeResource(HGLOBAL h);
KVAPI DWORD SizeofResource(HINSTANCE hinst, HRSRC res);
// Copies string `id` into buf (at most size - 1 characters, then a NUL); returns the characters
// copied, 0 when the string is missing or empty (buf then holds "").
KVAPI int LoadString(HINSTANCE hinst, UINT id, LPSTR buf, int size);
#define UnlockResource(h) GlobalUnlock(h)

namespace kv {

// A resource type or name: an integer id or a string.
struct ResName {
  bool isId = true;
  uint16_t id = 0;
  std::string text;

  ResName() = default;
  ResName(int i) : isId(true), id(static_cast<uint16_t>(i)) {}  // NOLINT: ids convert implicitly
  ResName(const char* s);                                       // MAKEINTRESOURCE values and "#123" give ids; NOLINT
  ResName(const std::string& s) : ResName(s.c_str()) {}         // NOLINT
  // Ids match ids; strings match strings without case.
  bool Matches(const ResName& other) const;
};

struct ResourceEntry {
  ResName type;
  ResName name;
  std::span<const uint8_t> data;
};

// A parsed resource block: checked in full before use; entries view the block's bytes.
class ResourceBlock {
 public:
  ResourceBlock() = default;
  // Parses a block that stays alive elsewhere (a loaded module's section); nullopt when malformed.
  static std::optional<ResourceBlock> View(std::span<const uint8_t> bytes);
  // Parses and keeps its own copy of the bytes.
  static std::optional<ResourceBlock> Own(std::vector<uint8_t> bytes);

  ResourceBlock(ResourceBlock&&) noexcept;
  ResourceBlock& operator=(ResourceBlock&&) noexcept;
  ResourceBlock(const ResourceBlock&) = delete;
  ResourceBlock& operator=(const ResourceBlock&) = delete;

  const std::vector<ResourceEntry>& Entries() const { return entries_; }
  // The first entry of that type and name, or null.
  const ResourceEntry* Find(const ResName& type, const ResName& name) const;
  // String `id` of the RT_STRING blocks, or nullopt when missing.
  std::optional<std::string> String(UINT id) const;

 private:
  bool Parse(std::span<const uint8_t> bytes);
  std::vector<uint8_t> owned_;
  std::vector<ResourceEntry> entries_;
};

// Reads the resource block of a module file without loading it, through the ELF section headers
// (section ".kvres"); every offset and size is checked, since the file comes from outside.
// nullopt when the file is not a 64-bit little-endian ELF file or has no valid block; an ELF file
// without the section gives an empty block.
std::optional<ResourceBlock> ReadResourceBlockFromFile(const std::string& path);
// The same over the bytes of a whole file.
std::optional<ResourceBlock> ReadResourceBlockFromImage(std::span<const uint8_t> file);

// The name of the ELF section and of the exported symbols that carry a module's block.
inline constexpr const char* kResourceSection = ".kvres";
inline constexpr const char* kResourceBlockSymbol = "kvResourceBlock";
inline constexpr const char* kResourceBlockSizeSymbol = "kvResourceBlockSize";

}  // namespace kv
