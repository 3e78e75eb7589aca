/*
 * Splits a numbered file name into prefix, digit count and extension, builds the name of any frame
 * from those parts, and finds the files on disk that fit them. BuildNamePattern fills the
 * SequenceName that FrameFileName and ScanSequence then take. Folders end at the last '/', and
 * names are compared byte by byte through tolower. ScanSequence calls FrameFileName to settle
 * which of several matching names to keep.
 */
#include "handlers/sequence/SequenceName.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <map>

namespace {

size_t fileNameStart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The number a file name of the sequence carries, or -1 when the name is not one of it.
LONG numberOf(const std::string& name, const std::string& base, const std::string& ext, int digits) {
  // A shorter name would make the subtraction for n wrap, and prefix and extension could overlap
  // in it.
  if (name.size() < base.size() + ext.size()) return -1;
  if (!equalNoCase(name.data(), base.data(), base.size()) ||
      !equalNoCase(name.data() + name.size() - ext.size(), ext.data(), ext.size()))
    return -1;
  const size_t n = name.size() - base.size() - ext.size();
  const char* d = name.data() + base.size();
  // Without digits only the bare name fits; it counts as number 0.
  if (digits == 0) return n == 0 ? 0 : -1;
  // Exactly `digits` digits, or a wider number as FrameFileName writes it (no leading zero).
  if (n < static_cast<size_t>(digits) || (n > static_cast<size_t>(digits) && d[0] == '0') ||
      n > SEQUENCE_MAX_DIGITS + 1)
    return -1;
  long long value = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!isDigit(d[i])) return -1;
    value = value * 10 + (d[i] - '0');
  }
  // Ten digits can pass the 32-bit limit, so the sum is built in 64 bits and a value such as
  // 2147483648 is refused.
  return value <= INT32_MAX ? static_cast<LONG>(value) : -1;
}

}  // namespace

std::string SplitExtension(std::string& stem) {
  size_t dot = stem.find_last_of('.');
  // A dot in a folder name does not count: "a.b/frame" has no extension.
  if (dot == std::string::npos || dot < fileNameStart(stem)) return {};
  std::string ext = stem.substr(dot);
  stem.erase(dot);
  return ext;
}

int StripTrailingDigits(std::string& stem) {
  const size_t start = fileNameStart(stem);
  size_t end = stem.size();
  while (end > start && isDigit(stem[end - 1])) --end;
  int count = static_cast<int>(stem.size() - end);
  stem.erase(end);
  return count;
}

HRESULT BuildNamePattern(const std::string& fileName, SequenceName& out) {
  std::string stem = fileName;
  std::string ext = SplitExtension(stem);
  if (ext.empty()) return AVIERR_ERROR;
  int digits = StripTrailingDigits(stem);
  if (digits > SEQUENCE_MAX_DIGITS) return AVIERR_ERROR;
  // "x/007.BMP" passes with the prefix "x/", while "x/.BMP" is refused.
  if (digits == 0 && stem.size() == fileNameStart(stem)) return AVIERR_ERROR;  // nothing but an extension
  out.name = fileName;
  out.prefix = stem;
  out.extension = ext;
  out.digits = digits;
  return AVIERR_OK;
}

std::string FrameFileName(const SequenceName& seq, LONG number) {
  if (seq.digits == 0) return seq.name;
  std::string n = std::to_string(number < 0 ? 0 : number);
  // With three digits 7 becomes "007", and 1000 stays "1000".
  if (n.size() < static_cast<size_t>(seq.digits)) n.insert(0, static_cast<size_t>(seq.digits) - n.size(), '0');
  return seq.prefix + n + seq.extension;
}

LONG ScanSequence(const SequenceName& seq, LONG& first, std::vector<std::string>& files) {
  first = 0;
  files.clear();
  const size_t start = fileNameStart(seq.prefix);
  // The folder keeps its final '/', so folder + name is a full path; a prefix without a folder
  // gives bare names, though "." is what gets listed.
  const std::string folder = start == 0 ? std::string() : seq.prefix.substr(0, start);
  const std::string base = seq.prefix.substr(start);

  // Each number's file; of names that differ only in case, the one the rule itself makes wins, else
  // the first in byte order.
  std::map<LONG, std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    LONG number = numberOf(name, base, seq.extension, seq.digits);
    if (number < 0) continue;
    const std::string path = folder + name;
    if (isDirectory(path)) continue;
    auto [at, added] = found.emplace(number, path);
    const std::string own = FrameFileName(seq, number);
    // The order of a directory listing is unspecified; choosing by comparison makes the result
    // independent of it.
    if (!added && at->second != own && (path == own || path < at->second)) at->second = path;
  }
  if (found.empty()) return 0;
  first = found.begin()->first;
  LONG expected = first;
  // The map runs in ascending order, so the first gap ends the run: 5, 6, 8 gives the files of 5
  // and 6.
  for (const auto& [number, path] : found) {
    if (number != expected) break;
    files.push_back(path);
    // Stops before the increment would overflow.
    if (expected == INT32_MAX) break;
    ++expected;
  }
  return static_cast<LONG>(files.size());
}
