// The INI document behind the profile functions: parsed line by line so that a write keeps every
// line it does not change. Internal to the kernel (and its tests and fuzzer).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::ini {

class Document {
 public:
  static Document Parse(std::string_view text);
  std::string Serialize() const;

  // The value of the key in the first section of that name (blanks and one pair of quotes taken
  // off), or nullopt.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Section names in file order, each name once.
  std::vector<std::string> Sections() const;
  // Key names of the first section of that name, each once; empty when there is no such section.
  std::vector<std::string> Keys(std::string_view section) const;

  void Set(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);
  void DeleteSection(std::string_view section);

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string text;    // the line without its ending
    std::string ending;  // "\n", "\r\n" or "" (last line without newline)
    Kind kind = Kind::kOther;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed
  };
  static Line Classify(std::string text, std::string ending);
  // Index of the first section header of that name, or npos; the section runs to End(index).
  size_t FindSection(std::string_view section) const;
  size_t End(size_t header) const;
  std::string NewLineEnding() const;

  std::vector<Line> lines_;
};

bool SameName(std::string_view a, std::string_view b);

}  // namespace kv::ini
