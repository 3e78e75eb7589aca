// Reader of ".reg" files in the REGEDIT (Windows 3.1) and REGEDIT4 formats.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::com {

struct RegOp {
  enum Kind { kCreateKey, kSetValue, kClearValue, kDeleteKey };
  Kind kind;
  std::vector<std::string> path;  // components below HKEY_CLASSES_ROOT
  std::string value;              // kSetValue only
};

inline constexpr size_t kMaxRegFileBytes = 1 << 20;
inline constexpr size_t kMaxRegLineBytes = 16 << 10;
inline constexpr size_t kMaxRegDepth = 32;
inline constexpr size_t kMaxRegOps = 20000;

// Parses a whole file. Entries under other roots than HKEY_CLASSES_ROOT and values the registry
// does not hold (named values, non-string data) are checked and skipped. Returns false, with
// `ops` empty and a reason in `error`, when anything is malformed or a limit is passed.
bool ParseRegFile(std::string_view text, std::vector<RegOp>& ops, std::string* error = nullptr);

// Splits "a\b\c" into checked components; false for empty or over-long components, control
// characters, or more than kMaxRegDepth levels.
bool SplitRegPath(std::string_view path, std::vector<std::string>& out);

}  // namespace kv::com
