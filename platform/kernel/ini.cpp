/*
 * Holds an INI text as a list of lines, each kept as written beside the name and value read from
 * it. Parse splits the text, and Classify sorts each line into section header, key or other.
 * Lookups walk from the first matching header to the next header, and edits replace, insert or
 * erase whole lines. Serialize joins the lines again, so an unedited document comes back byte for
 * byte.
 */
#include "platform/kernel/ini.h"

#include <unordered_set>

namespace kv::ini {

namespace {

constexpr size_t npos = std::string::npos;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Folds names for the sets of names already seen, so that duplicates are found by the same rule as
// in SameName.
std::string lowered(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lowerAscii(c);
  return r;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// The raw line stays in text; name and value are trimmed copies. The first '=' splits, so "a =
// b=c" gives the name a and the value b=c.
Document::Line Document::Classify(std::string text, std::string ending) {
  Line line;
  line.text = std::move(text);
  line.ending = std::move(ending);
  std::string_view t = trim(line.text);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    std::string_view inner = t.substr(1);
    size_t close = inner.find(']');
    // Without a ']' the rest of the line is the name; anything after the ']' is ignored here but
    // stays in text.
    if (close != npos) inner = inner.substr(0, close);
    line.kind = Kind::kSection;
    line.name = std::string(trim(inner));
    return line;
  }
  size_t eq = t.find('=');
  if (eq == npos) return line;
  std::string_view name = trim(t.substr(0, eq));
  // A line such as "=5" has no name to look up, so it stays kOther and is only carried along.
  if (name.empty()) return line;
  line.kind = Kind::kKey;
  line.name = std::string(name);
  line.value = std::string(trim(t.substr(eq + 1)));
  return line;
}

Document Document::Parse(std::string_view text) {
  Document doc;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view body = nl == npos ? text.substr(pos) : text.substr(pos, nl - pos);
    std::string ending = nl == npos ? "" : "\n";
    if (!body.empty() && body.back() == '\r') {
      body.remove_suffix(1);
      // Only a last line without '\n' can have a lone '\r' as its ending; it is kept for
      // Serialize.
      ending = nl == npos ? "\r" : "\r\n";
    }
    doc.lines_.push_back(Classify(std::string(body), std::move(ending)));
    pos = nl == npos ? text.size() : nl + 1;
  }
  return doc;
}

std::string Document::Serialize() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.text;
    out += l.ending;
  }
  return out;
}

size_t Document::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && SameName(lines_[i].name, section)) return i;
  return npos;
}

size_t Document::End(size_t header) const {
  // The header must be a valid index, never npos. For the last section the result is the number of
  // lines.
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

std::string Document::NewLineEnding() const {
  // The first line that has an ending decides the style for new lines; an empty document gets
  // "\n".
  for (const Line& l : lines_)
    if (!l.ending.empty()) return l.ending == "\r\n" ? "\r\n" : "\n";
  return "\n";
}

std::optional<std::string> Document::Get(std::string_view section, std::string_view key) const {
  size_t h = FindSection(section);
  if (h == npos) return std::nullopt;
  for (size_t i = h + 1, end = End(h); i < end; ++i) {
    const Line& l = lines_[i];
    if (l.kind != Kind::kKey || !SameName(l.name, key)) continue;
    std::string_view v = l.value;
    // Both ends must carry the same quote. The length test keeps a value of one lone quote from
    // matching itself.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
  }
  return std::nullopt;
}

std::vector<std::string> Document::Sections() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Line& l : lines_)
    if (l.kind == Kind::kSection && seen.insert(lowered(l.name)).second) names.push_back(l.name);
  return names;
}

std::vector<std::string> Document::Keys(std::string_view section) const {
  std::vector<std::string> names;
  size_t h = FindSection(section);
  if (h == npos) return names;
  std::unordered_set<std::string> seen;
  for (size_t i = h + 1, end = End(h); i < end; ++i)
    if (lines_[i].kind == Kind::kKey && seen.insert(lowered(lines_[i].name)).second) names.push_back(lines_[i].name);
  return names;
}

void Document::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string nl = NewLineEnding();
  size_t h = FindSection(section);
  if (h == npos) {
    if (!lines_.empty()) {
      // A last line without a newline must get one first, or the new header would be joined to it.
      if (lines_.back().ending.empty()) lines_.back().ending = nl;
      if (!trim(lines_.back().text).empty()) lines_.push_back(Classify("", nl));
    }
    lines_.push_back(Classify("[" + std::string(section) + "]", nl));
    lines_.push_back(Classify(std::string(key) + "=" + std::string(value), nl));
    return;
  }
  size_t end = End(h);
  // Starting at the header puts the first key of an empty section directly below it. Otherwise the
  // new key follows the last one, ahead of any blank lines or comments that close the section.
  size_t lastKey = h;
  for (size_t i = h + 1; i < end; ++i) {
    Line& l = lines_[i];
    if (l.kind != Kind::kKey) continue;
    if (SameName(l.name, key)) {
      // Only the first match changes. It keeps the file's spelling of the key and the line's own
      // ending, but blanks around the name and the '=' go.
      l = Classify(l.name + "=" + std::string(value), l.ending);
      return;
    }
    lastKey = i;
  }
  if (lines_[lastKey].ending.empty()) lines_[lastKey].ending = nl;
  lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(lastKey + 1),
                Classify(std::string(key) + "=" + std::string(value), nl));
}

void Document::DeleteKey(std::string_view section, std::string_view key) {
  size_t h = FindSection(section);
  if (h == npos) return;
  size_t end = End(h);
  // Going backwards keeps the indexes still to be visited valid after an erase. Every duplicate
  // goes, since Get would otherwise find the next one.
  for (size_t i = end; i-- > h + 1;)
    if (lines_[i].kind == Kind::kKey && SameName(lines_[i].name, key))
      lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(i));
}

void Document::DeleteSection(std::string_view section) {
  // Repeated sections of the same name go too; the search starts afresh because each erase shifts
  // the indexes.
  for (size_t h = FindSection(section); h != npos; h = FindSection(section)) {
    lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(h), lines_.begin() + static_cast<ptrdiff_t>(End(h)));
  }
}

}  // namespace kv::ini
