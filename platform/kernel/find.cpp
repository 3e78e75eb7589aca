// Directory search with DOS wildcards: kv::DosMatch, kv::FindFiles and _dos_findfirst/_dos_findnext.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/file.h"

namespace {

// Folds only A to Z, whatever the locale; the bytes of other letters must match exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// One part (name or extension): '*' any run, '?' one character or none at the end.
bool matchPart(std::string_view p, std::string_view s) {
  const size_t m = p.size(), n = s.size();
  // can[i][j]: p[i..] matches s[j..]; filled from the end.
  std::vector<char> can((m + 1) * (n + 1), 0);
  // The table has one more row and column than the texts have characters, for the empty rest of
  // each. Only the two empty rests match at the start.
  auto at = [&](size_t i, size_t j) -> char& { return can[i * (n + 1) + j]; };
  at(m, n) = 1;
  // An entry depends on the row below and on the entry to its right, so both loops run downwards.
  // Working time grows with m * n, even for patterns with many stars.
  for (size_t i = m; i-- > 0;) {
    for (size_t j = n + 1; j-- > 0;) {
      char r = 0;
      if (p[i] == '*') {
        // The star either ends here, leaving s[j] to the rest of the pattern, or takes s[j] and
        // stays in force.
        r = at(i + 1, j) || (j < n && at(i, j + 1));
      } else if (p[i] == '?') {
        r = j < n ? at(i + 1, j + 1) : at(i + 1, j);
      } else {
        r = j < n && lowerAscii(p[i]) == lowerAscii(s[j]) && at(i + 1, j + 1);
      }
      at(i, j) = r;
    }
  }
  return at(0, 0);
}

struct Listed {
  kv::FoundFile file;
  time_t mtime = 0;
};

struct Search {
  std::vector<Listed> files;
  size_t next = 0;
};

struct Searches {
  std::mutex mutex;
  uint32_t nextId = 1;
  std::map<uint32_t, Search> live;  // ids grow, so the first is the oldest
};

Searches& searches() {
  static Searches* s = new Searches;  // lives until exit
  return *s;
}

constexpr size_t kMaxLiveSearches = 64;  // searches left unfinished give way, oldest first
constexpr char kMagic[4] = {'K', 'V', 'F', 'S'};

// Packs local time into the two DOS words, seconds in steps of two. 2024-03-05 10:20:31 gives the
// time 10 << 11 | 20 << 5 | 15 = 21135 and the date 44 << 9 | 3 << 5 | 5 = 22629.
std::pair<unsigned short, unsigned short> dosTime(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  if (local.tm_year < 80) return {0, static_cast<unsigned short>((1 << 5) | 1)};  // 1980-01-01
  // The year has 7 bits, so 2107 is the last one; month and day are kept.
  if (local.tm_year > 80 + 127) local.tm_year = 80 + 127;
  unsigned short time = static_cast<unsigned short>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  unsigned short date =
      static_cast<unsigned short>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return {time, date};
}

void fill(find_t* f, const Listed& l) {
  const kv::FoundFile& file = l.file;
  std::pair<unsigned short, unsigned short> t = dosTime(l.mtime);
  f->attrib = static_cast<char>(file.attrib);
  f->wr_time = t.first;
  f->wr_date = t.second;
  f->size = file.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(file.size);
  // Leaves room for the terminator; a name longer than 255 bytes is cut.
  size_t n = std::min(file.name.size(), sizeof f->name - 1);
  memcpy(f->name, file.name.data(), n);
  f->name[n] = 0;
}

// The 8 reserved bytes hold the mark and then the id. Id 0 means that no search is in progress.
void setId(find_t* f, uint32_t id) {
  memcpy(f->reserved, kMagic, 4);
  memcpy(f->reserved + 4, &id, 4);
}

uint32_t getId(const find_t* f) {
  // A record without the mark, such as one only zeroed, yields 0 instead of a chance id.
  if (memcmp(f->reserved, kMagic, 4) != 0) return 0;
  uint32_t id;
  memcpy(&id, f->reserved + 4, 4);
  return id;
}

}  // namespace

namespace kv {

// With "*.*" the name "README" splits into "README" and an empty extension, and '*' matches both.
// "*.txt" finds "a.b.txt" because both split at the last dot.
bool DosMatch(const std::string& pattern, const std::string& name) {
  size_t pd = pattern.rfind('.');
  if (pd == std::string::npos) return matchPart(pattern, name);
  std::string_view pv(pattern), nv(name);
  size_t nd = name.rfind('.');
  std::string_view nn = nd == std::string::npos ? nv : nv.substr(0, nd);
  std::string_view ne = nd == std::string::npos ? std::string_view() : nv.substr(nd + 1);
  return matchPart(pv.substr(0, pd), nn) && matchPart(pv.substr(pd + 1), ne);
}

}  // namespace kv

namespace {

std::vector<Listed> list(const std::string& folder, const std::string& pattern, unsigned attrib) {
  std::vector<Listed> out;
  // The lookups below go through this descriptor, so they stay in the same folder even if its path
  // is renamed meanwhile.
  int dfd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return out;
  DIR* dir = fdopendir(dfd);
  if (!dir) {
    // Needed only on this path: once fdopendir succeeds, the stream owns the descriptor and
    // closedir closes it.
    close(dfd);
    return out;
  }
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool hidden = name[0] == '.';
    if (hidden && !(attrib & _A_HIDDEN)) continue;
    if (!kv::DosMatch(pattern, name)) continue;
    struct stat st {};
    // Flags of 0 follow links, so a link is listed with the type, size and time of its target.
    if (fstatat(dfd, name.c_str(), &st, 0) != 0) continue;  // a dangling link is no file
    Listed l;
    if (S_ISDIR(st.st_mode)) {
      if (!(attrib & _A_SUBDIR)) continue;
      l.file.attrib = _A_SUBDIR;
    } else if (!S_ISREG(st.st_mode)) {
      continue;
    } else {
      l.file.size = static_cast<uint64_t>(st.st_size);
    }
    if (hidden) l.file.attrib |= _A_HIDDEN;
    // Read-only means that this process, by its effective ids, may not write the file; the mode
    // bits alone do not decide.
    if (!S_ISDIR(st.st_mode) && faccessat(dfd, name.c_str(), W_OK, AT_EACCESS) != 0) l.file.attrib |= _A_RDONLY;
    l.file.name = std::move(name);
    l.mtime = st.st_mtime;
    out.push_back(std::move(l));
  }
  closedir(dir);
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.file.name < b.file.name; });
  return out;
}

}  // namespace

namespace kv {

std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern, unsigned attrib) {
  std::vector<FoundFile> files;
  for (Listed& l : list(folder, pattern, attrib)) files.push_back(std::move(l.file));
  return files;
}

}  // namespace kv

// Lists the whole folder at once, so _dos_findnext hands out names from this moment, and files
// added or deleted later do not change the sequence. The record is cleared first, so a failed
// search leaves no id in it.
unsigned _dos_findfirst(const char* pattern, unsigned attrib, struct find_t* f) {
  if (!f) return 2;
  memset(f, 0, sizeof *f);
  if (!pattern) return 2;
  std::string p = pattern;
  size_t slash = p.rfind('/');
  // For "/x*" the part before the slash is empty, which list would take for the current directory,
  // so the root is named outright.
  std::string folder = slash == std::string::npos ? "" : (slash == 0 ? "/" : p.substr(0, slash));
  Search search;
  search.files = list(folder, slash == std::string::npos ? p : p.substr(slash + 1), attrib);
  if (search.files.empty()) return 2;
  fill(f, search.files[0]);
  search.next = 1;
  if (search.files.size() == 1) return 0;  // nothing left: the search ends here
  Searches& all = searches();
  std::lock_guard lock(all.mutex);
  while (all.live.size() >= kMaxLiveSearches) all.live.erase(all.live.begin());
  uint32_t id = all.nextId++;
  // Steps over 0 on wrapping, since that id means no search.
  if (all.nextId == 0) all.nextId = 1;
  all.live.emplace(id, std::move(search));
  setId(f, id);
  return 0;
}

unsigned _dos_findnext(struct find_t* f) {
  if (!f) return 18;
  uint32_t id = getId(f);
  Searches& all = searches();
  std::lock_guard lock(all.mutex);
  // A finished, closed or displaced search is no longer in the map, and the caller gets 18 as at a
  // normal end.
  auto it = id ? all.live.find(id) : all.live.end();
  if (it == all.live.end()) return 18;
  Search& s = it->second;
  // The index is in range because a search stays in the map only while it has names left.
  fill(f, s.files[s.next++]);
  if (s.next >= s.files.size()) {
    // The last name ends the search at once, so a caller that reads to the end need not call
    // _dos_findclose. s refers into the erased entry and must not be used after this.
    all.live.erase(it);
    setId(f, 0);
  }
  return 0;
}

// Closing a search that has ended, or closing twice, finds no entry and still returns 0.
unsigned _dos_findclose(struct find_t* f) {
  if (!f) return 0;
  uint32_t id = getId(f);
  Searches& all = searches();
  std::lock_guard lock(all.mutex);
  if (id) all.live.erase(id);
  setId(f, 0);
  return 0;
}
