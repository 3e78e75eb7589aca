/*
 * Turns the text of a registry file into a list of operations on HKEY_CLASSES_ROOT. The header
 * line picks one of two line parsers, which share a cursor over the text and a line counter for
 * messages. Each entry is checked in full before it is kept or skipped, so a malformed entry under
 * a foreign root still fails the file. Any failure empties the list, so callers get all operations
 * or none.
 */
#include "platform/com/reg_parser.h"

#include <algorithm>
#include <cctype>

#include "platform/com/registry.h"

namespace kv::com {
namespace {

constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT";

bool iequals(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Good for one Run: the cursor only moves forward, and the operations go straight into the
// caller's vector.
class Parser {
 public:
  Parser(std::string_view text, std::vector<RegOp>& ops, std::string* error) : text_(text), ops_(ops), error_(error) {}

  bool Run() {
    if (text_.size() > kMaxRegFileBytes) return Fail("file too large");
    if (text_.find('\0') != std::string_view::npos) return Fail("zero byte in file");
    // Drops a UTF-8 byte order mark, which would otherwise keep the header from matching.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    std::string_view header;
    if (!NextLine(header)) return Fail("empty file");
    header = trim(header);
    if (header == "REGEDIT4") return Version4();
    if (header == "REGEDIT") return Version3();
    return Fail("no REGEDIT header");
  }

 private:
  bool Fail(const std::string& why) {
    ops_.clear();
    // The line number is 0 when the file is refused before its first line is read.
    if (error_) *error_ = "line " + std::to_string(line_) + ": " + why;
    return false;
  }

  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    // Steps over the newline, or one past the end on a last line without one; the test at the top
    // accepts both. A final newline does not produce an extra empty line.
    pos_ = end + 1;
    ++line_;
    return true;
  }

  bool Add(RegOp op) {
    if (ops_.size() >= kMaxRegOps) return false;
    ops_.push_back(std::move(op));
    return true;
  }

  // "HKEY_CLASSES_ROOT\a\b" -> components; `ours` is false for other roots (checked, then skipped).
  bool KeyPath(std::string_view full, std::vector<std::string>& path, bool& ours) {
    size_t slash = full.find('\\');
    std::string_view root = full.substr(0, slash);
    // The prefix must be upper case, though the rest of the root name is compared without case:
    // "HKEY_classes_root" counts as ours.
    if (root.substr(0, 5) != "HKEY_" || root.size() > 64) return false;
    ours = iequals(root, kRoot);
    path.clear();
    if (slash == std::string_view::npos) return true;
    return SplitRegPath(full.substr(slash + 1), path);
  }

  // Windows 3.1 form: "HKEY_CLASSES_ROOT\key = value" or a key alone.
  bool Version3() {
    std::string_view line;
    while (NextLine(line)) {
      if (line.size() > kMaxRegLineBytes) return Fail("line too long");
      line = trim(line);
      if (line.empty() || line.front() == ';') continue;
      std::string_view key = line, value;
      bool hasValue = false;
      // The spaced form is tried first so that a key may itself contain '=': in
      // "HKEY_CLASSES_ROOT\a=b = c" the key ends in "a=b" and the value is "c". Without it, the
      // first '=' divides the line.
      size_t eq = line.find(" = ");
      size_t skip = 3;
      if (eq == std::string_view::npos) {
        eq = line.find('=');
        skip = 1;
      }
      if (eq != std::string_view::npos) {
        key = trim(line.substr(0, eq));
        value = trim(line.substr(eq + skip));
        hasValue = true;
      }
      std::vector<std::string> path;
      bool ours;
      if (!KeyPath(key, path, ours)) return Fail("bad key");
      if (value.size() > MAX_REGVALUE) return Fail("value too long");
      // Skipped only now, after the key and the value length have been checked.
      if (!ours) continue;
      if (path.empty()) {
        if (hasValue) return Fail("value on the root");
        continue;
      }
      // "key =" sets an empty value, while a bare key only creates the key.
      RegOp op{hasValue ? RegOp::kSetValue : RegOp::kCreateKey, std::move(path), std::string(value)};
      if (!Add(std::move(op))) return Fail("too many entries");
    }
    return true;
  }

  // A quoted string with \\ and \" escapes starting at s[0] == '"'; `rest` gets what follows.
  bool Quoted(std::string_view s, std::string& out, std::string_view& rest) {
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
      char c = s[i];
      if (c == '"') {
        rest = s.substr(i + 1);
        return true;
      }
      if (c == '\\') {
        // A backslash must be followed by a character to escape, and only a backslash or a quote
        // may be escaped.
        if (++i == s.size()) return false;
        c = s[i];
        if (c != '\\' && c != '"') return false;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
      out.push_back(c);
    }
    // The text ended before a closing quote.
    return false;
  }

  // dword:XXXXXXXX
  static bool Dword(std::string_view s) {
    if (s.size() != 8) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  }

  // hex:01,02,... or hex(n):..., continued over lines that end with '\'.
  bool Hex(std::string_view s) {
    size_t colon = s.find(':');
    std::string_view kind = s.substr(0, colon);
    if (colon == std::string_view::npos) return false;
    if (kind != "hex") {
      // Allows one to three hex digits between the parentheses: "hex(2)" has the minimum length of
      // 6.
      if (kind.size() < 6 || kind.size() > 8 || kind.substr(0, 4) != "hex(" || kind.back() != ')') return false;
      std::string_view n = kind.substr(4, kind.size() - 5);
      if (!std::all_of(n.begin(), n.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    }
    std::string_view data = s.substr(colon + 1);
    size_t bytes = 0;
    for (;;) {
      data = trim(data);
      // A trailing backslash means that the data goes on in the next line; it is removed before
      // the digits are read.
      bool more = !data.empty() && data.back() == '\\';
      if (more) data.remove_suffix(1);
      data = trim(data);
      size_t i = 0;
      while (i < data.size()) {
        if (i + 2 > data.size() || !std::isxdigit(static_cast<unsigned char>(data[i])) ||
            !std::isxdigit(static_cast<unsigned char>(data[i + 1])))
          return false;
        i += 2;
        // Counts across all continuation lines, so splitting the data does not get past the limit.
        if (++bytes > kMaxRegFileBytes) return false;
        if (i < data.size()) {
          if (data[i] != ',') return false;
          ++i;
          // A comma may end a line only when another follows: "01,02,\" is accepted, "01,02," is
          // not.
          if (i == data.size() && !more) return false;
        }
      }
      if (!more) return true;
      std::string_view next;
      // Moves the shared cursor, so the caller's loop resumes after the last continuation line.
      // The length is checked here because that loop never sees these lines.
      if (!NextLine(next) || next.size() > kMaxRegLineBytes) return false;
      data = next;
    }
  }

  bool Version4() {
    std::vector<std::string> section;
    // These describe the latest section header and apply to each value line up to the next one.
    bool inSection = false, ours = false, deleted = false;
    std::string_view line;
    while (NextLine(line)) {
      if (line.size() > kMaxRegLineBytes) return Fail("line too long");
      line = trim(line);
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        // Also rejects a lone "[", so the line has at least two characters when the brackets are
        // cut off.
        if (line.back() != ']') return Fail("bad section");
        std::string_view key = line.substr(1, line.size() - 2);
        deleted = !key.empty() && key.front() == '-';
        if (deleted) key.remove_prefix(1);
        if (!KeyPath(key, section, ours)) return Fail("bad key");
        inSection = true;
        if (!ours) continue;
        if (section.empty()) {
          if (deleted) return Fail("deleting the root");
          continue;
        }
        // A header alone creates its key, even when no values follow.
        if (!Add(RegOp{deleted ? RegOp::kDeleteKey : RegOp::kCreateKey, section, {}})) return Fail("too many entries");
        continue;
      }
      if (!inSection) return Fail("value outside a section");
      bool isDefault = false;
      std::string name;
      std::string_view rest;
      if (line.front() == '@') {
        isDefault = true;
        rest = line.substr(1);
      } else if (line.front() == '"') {
        if (!Quoted(line, name, rest)) return Fail("bad value name");
      } else {
        return Fail("bad line");
      }
      rest = trim(rest);
      if (rest.empty() || rest.front() != '=') return Fail("missing '='");
      rest = trim(rest.substr(1));
      bool isString = false, isDelete = false;
      std::string value;
      if (!rest.empty() && rest.front() == '"') {
        std::string_view after;
        // Only blanks may follow the closing quote.
        if (!Quoted(rest, value, after) || !trim(after).empty()) return Fail("bad string");
        if (value.size() > MAX_REGVALUE) return Fail("value too long");
        isString = true;
      } else if (rest == "-") {
        isDelete = true;
      } else if (rest.substr(0, 6) == "dword:") {
        if (!Dword(rest.substr(6))) return Fail("bad dword");
      } else if (rest.substr(0, 3) == "hex") {
        if (!Hex(rest)) return Fail("bad hex data");
      } else {
        return Fail("bad value");
      }
      // Reached once the line has proved well formed. Under [HKEY_CLASSES_ROOT\a], @="b" sets the
      // value of a to "b", while "x"="y" is dropped here because it is a named value.
      if (!ours || deleted || !isDefault || section.empty()) continue;
      // A default value given as dword or hex data matches neither branch and adds nothing.
      if (isString) {
        if (!Add(RegOp{RegOp::kSetValue, section, std::move(value)})) return Fail("too many entries");
      } else if (isDelete) {
        if (!Add(RegOp{RegOp::kClearValue, section, {}})) return Fail("too many entries");
      }
    }
    return true;
  }

  std::string_view text_;
  std::vector<RegOp>& ops_;
  std::string* error_;
  size_t pos_ = 0;
  size_t line_ = 0;
};

}  // namespace

bool SplitRegPath(std::string_view path, std::vector<std::string>& out) {
  out.clear();
  // An empty path is the root itself: success with no components.
  if (path.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // "a\\b" with two backslashes and "a\" with a trailing one both yield an empty part and fail.
    // On failure, out may still hold the parts before the bad one.
    if (part.empty() || part.size() > MAX_REGKEY_NAME || out.size() >= kMaxRegDepth) return false;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20) return false;
    out.emplace_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool ParseRegFile(std::string_view text, std::vector<RegOp>& ops, std::string* error) {
  // Cleared up front, so operations from an earlier file never mix with these. On success error is
  // left as it was.
  ops.clear();
  return Parser(text, ops, error).Run();
}

}  // namespace kv::com
