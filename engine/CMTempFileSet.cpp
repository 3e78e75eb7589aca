#include "engine/CMTempFileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/kernel/file.h"

namespace {

constexpr int kSets = 100;                  // the pairs of digits 00 to 99
constexpr size_t kMaxPieceDigits = 9;       // a piece number stays within 32 bits
constexpr size_t kMaxPieces = 999000000;    // so that the last new number has at most nine digits too
constexpr int kDigits = 3;                  // "%s%3.3d": wider numbers in full
constexpr size_t kMaxStartDigits = 3;       // digits taken off the end of the target's name
constexpr off_t kWriteBehindRun = 1 << 20;  // the least WriteBehind hands to the disk at a time

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "~KVnn": the stem every file of set nn begins with.
std::string SetStem(int nSet) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "~KV%2.2d", nSet);
  return buf;
}

// The piece number of a name of set nn ("~KVnn_<digits>" plus the extension), or -1.
long PieceNumber(const std::string& strName, int nSet, const std::string& strExt) {
  if (strName.size() < strExt.size() || !EqualNoCase(strName.substr(strName.size() - strExt.size()), strExt)) return -1;
  std::string stem = strName.substr(0, strName.size() - strExt.size());
  const std::string prefix = SetStem(nSet) + "_";
  if (!StartsNoCase(stem, prefix)) return -1;
  std::string digits = stem.substr(prefix.size());
  if (!AllDigits(digits) || digits.size() > kMaxPieceDigits) return -1;
  return std::stol(digits);
}

// The permission bits a new file gets: 0666 less the process's umask.
mode_t NewFileBits() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
  }
  mode_t mask = umask(022);  // without /proc: read it by setting it (racy, but rare)
  umask(mask);
  return 0666 & ~mask;
}

// "%s%3.3d": past 999 the number is written in full, as the image-sequence handler numbers frames.
std::string Numbered(const std::string& strBase, long nNumber) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", kDigits, nNumber);
  return strBase + buf;
}

}  // namespace

CMTempFileSet::CMTempFileSet() = default;

CMTempFileSet::~CMTempFileSet() {
  if (m_bActive) Discard();
}

CString CMTempFileSet::Begin(LPCSTR lpszTarget) {
  if (m_bActive) Discard();
  m_strFinalPath.Empty();
  if (!lpszTarget) return CString();
  kv::PathParts parts = kv::SplitPath(lpszTarget);
  m_strDrive.clear();
  m_strDir = parts.dir;
  m_strFName = parts.fname;
  m_strExt = parts.ext;
  if (m_strFName.empty() && m_strExt.empty()) return CString();
  const std::string strTargetName = m_strFName + m_strExt;
  for (int nSet = 0; nSet < kSets; nSet++) {
    // A set whose digits the target's own name begins with could rename a piece onto another.
    if (StartsNoCase(strTargetName, SetStem(nSet))) continue;
    if (!kv::FindFiles(m_strDir, SetStem(nSet) + "*" + m_strExt).empty()) continue;
    std::string strName = SetStem(nSet) + "_000";
    std::string strPath = FolderPath(strName + m_strExt);
    int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // another save took these digits meanwhile
      return CString();
    }
    close(fd);
    m_strTempName = strName;
    m_nSet = nSet;
    m_nWrittenBehind = 0;
    m_bActive = TRUE;
    return CString(strPath.c_str());
  }
  return CString();  // every pair is in use: leftovers are never taken for this set's files
}

std::vector<std::string> CMTempFileSet::FindPieces() const {
  std::vector<std::pair<long, std::string>> found;
  for (const kv::FoundFile& f : kv::FindFiles(m_strDir, "~KV*")) {
    long n = PieceNumber(f.name, m_nSet, m_strExt);
    if (n >= 0) found.emplace_back(n, f.name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [n, name] : found) names.push_back(std::move(name));
  return names;
}

void CMTempFileSet::WriteBehind() {
  if (!m_bActive) return;
  int fd = open(FolderPath(m_strTempName + m_strExt).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;  // a handler that writes pieces may leave the first name unused
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size - m_nWrittenBehind >= kWriteBehindRun) {
    if (sync_file_range(fd, m_nWrittenBehind, st.st_size - m_nWrittenBehind, SYNC_FILE_RANGE_WRITE) == 0)
      m_nWrittenBehind = st.st_size;
  }
  close(fd);
}

BOOL CMTempFileSet::ReplaceTarget(const std::string& strTarget, const std::string& strTemp) {
  struct stat target {};
  mode_t bits = stat(strTarget.c_str(), &target) == 0 ? (target.st_mode & 0777) : NewFileBits();
  int fd = open(strTemp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat temp {};
  bool ok = fstat(fd, &temp) == 0 && S_ISREG(temp.st_mode) && fchmod(fd, bits) == 0 && fsync(fd) == 0;
  close(fd);
  return ok && rename(strTemp.c_str(), strTarget.c_str()) == 0;
}

BOOL CMTempFileSet::RenamePieces(const std::vector<std::string>& pieces) {
  // Up to three digits at the end of the target's name give the first number; the rest is the base.
  size_t nKeep = m_strFName.size();
  while (nKeep > 0 && m_strFName.size() - nKeep < kMaxStartDigits && m_strFName[nKeep - 1] >= '0' &&
         m_strFName[nKeep - 1] <= '9')
    nKeep--;
  const std::string strBase = m_strFName.substr(0, nKeep);
  const std::string strDigits = m_strFName.substr(nKeep);
  const long nStart = strDigits.empty() ? 0 : std::stol(strDigits);
  if (pieces.size() > kMaxPieces) return FALSE;
  m_strFinalPath = FolderPath(Numbered(strBase, nStart) + m_strExt).c_str();
  long k = nStart;
  for (const std::string& strPiece : pieces) {
    if (!ReplaceTarget(FolderPath(Numbered(strBase, k) + m_strExt), FolderPath(strPiece))) return FALSE;
    k++;
  }
  return TRUE;
}

BOOL CMTempFileSet::Commit() {
  if (!m_bActive) return FALSE;
  std::vector<std::string> pieces = FindPieces();
  BOOL bDone;
  if (pieces.size() > 1) {
    bDone = RenamePieces(pieces);
  } else {
    m_strFinalPath = FolderPath(m_strFName + m_strExt).c_str();
    bDone = ReplaceTarget(FolderPath(m_strFName + m_strExt), FolderPath(m_strTempName + m_strExt));
  }
  if (bDone) m_bActive = FALSE;
  return bDone;
}

BOOL CMTempFileSet::Discard() {
  if (!m_bActive) return FALSE;
  m_bActive = FALSE;
  std::vector<std::string> pieces = FindPieces();
  for (const std::string& strPiece : pieces) unlink(FolderPath(strPiece).c_str());
  return pieces.empty() ? FALSE : TRUE;
}
