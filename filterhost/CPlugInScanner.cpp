/*
 * Keeps a list of plug-ins, filled by scanning folders and read back by index. Create has to
 * succeed before Scan, which uses the hidden list box to find and sort the file names, then reads
 * each file's menu name and adds an entry. The list owns its entries and grows over several scans
 * until RemoveAll deletes them.
 */
#include "filterhost/CPlugInScanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/kernel/module.h"
#include "platform/user/controls.h"

namespace {

// The file's first two bytes: "MZ" starts a DOS or Windows executable.
bool startsWithMZ(LPCSTR file) {
  const int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[2] = {};
  const ssize_t got = read(fd, magic, sizeof magic);
  close(fd);
  return got == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

// The cast to unsigned keeps bytes above 127 from turning negative and counting as control
// characters.
bool hasControlCharacter(const char* name) {
  for (const char* p = name; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127) return true;
  }
  return false;
}

// The file name without its extension: NEG.EFF is listed as NEG.
std::string withoutExtension(const std::string& file) {
  // Only the last dot counts: A.B.EFF becomes A.B.
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// The folder as an absolute path with a trailing '/'.
std::string folderName(LPCSTR folder) {
  std::string name = folder;
  if (!name.empty() && name.back() == '/') name.pop_back();
  if (name.empty() || name.front() != '/') {
    // A relative folder is joined to the current directory and normalised: with /home/u current,
    // ../fx/ becomes /home/fx/. If getcwd fails the result is empty, and Scan gives up.
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return {};
    name = std::filesystem::path(std::string(cwd.data()) + "/" + name).lexically_normal().string();
    if (name.size() > 1 && name.back() == '/') name.pop_back();
  }
  if (name.back() != '/') name += '/';
  return name;
}

BOOL copyOut(const CString& s, LPSTR buffer, size_t size) {
  const size_t n = static_cast<size_t>(s.GetLength());
  // The terminating zero needs a byte too, so a string of 128 characters does not fit a buffer of
  // 128. The buffer is untouched on FALSE.
  if (n == 0 || !buffer || n >= size) return FALSE;
  std::memcpy(buffer, static_cast<LPCSTR>(s), n + 1);
  return TRUE;
}

}  // namespace

CPlugInScanner::~CPlugInScanner() {
  // The list holds bare pointers, so the entries must be deleted explicitly.
  RemoveAll();
  if (m_hwndList) DestroyWindow(m_hwndList);
}

BOOL CPlugInScanner::Create(HWND host) {
  m_hwndHost = host;
  m_hwndList = CreateWindow("listbox", "", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 0, 0, host,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListBoxId)), nullptr, nullptr);
  return m_hwndList != nullptr;
}

BOOL CPlugInScanner::Scan(LPCSTR folder, LPCSTR pattern, LPCSTR type) {
  if (!folder || !pattern || !type || !m_hwndList) return FALSE;
  const std::string dir = folderName(folder);
  if (dir.empty()) return FALSE;
  // Plug-ins of the folder the user chose may be loaded by their absolute paths.
  kv::AllowModuleFolder(dir);

  // Empties only the list box, so that it holds this folder's files alone. Entries from earlier
  // scans stay in m_list.
  SendMessage(m_hwndList, LB_RESETCONTENT, 0, 0);
  const std::string spec = dir + pattern;
  SendMessage(m_hwndList, LB_DIR, DDL_READONLY, reinterpret_cast<LPARAM>(spec.c_str()));
  const int count = static_cast<int>(SendMessage(m_hwndList, LB_GETCOUNT, 0, 0));
  // Also covers the negative value a list box returns on an error.
  if (count <= 0) return FALSE;

  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendMessage(m_hwndList, LB_GETTEXTLEN, i, 0);
    if (length <= 0) continue;
    // The reported length leaves out the terminating zero, hence the extra byte.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    if (SendMessage(m_hwndList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data())) <= 0) continue;
    const std::string file = text.data();
    const std::string path = dir + file;

    char name[CNEResourceReader::kNameSize];
    // A file that yields no name is skipped and the scan goes on.
    if (!m_elfReader.ReadName(path.c_str(), type, name)) continue;
    // A name with control characters is unfit for a menu, so the file name replaces it.
    const std::string menuName = hasControlCharacter(name) ? withoutExtension(file) : std::string(name);

    CPlugInEntry* entry = new (std::nothrow) CPlugInEntry(menuName.c_str(), path.c_str());
    // Entries added before memory ran out stay in the list.
    if (!entry) return FALSE;
    // AddEntry takes ownership only when it returns TRUE. A refused duplicate still belongs to
    // this loop, so scanning the same folder twice adds nothing new.
    if (!AddEntry(entry)) delete entry;
  }
  // TRUE means that files matched, even if none of them became an entry.
  return TRUE;
}

BOOL CPlugInScanner::ReadName(LPCSTR file, LPCSTR type, LPSTR buffer) {
  if (!file || !type) return FALSE;
  // The first two bytes choose the reader, whatever the file's extension.
  if (startsWithMZ(file)) return m_reader.ReadName(file, type, buffer);
  return m_elfReader.ReadName(file, type, buffer);
}

const CPlugInEntry* CPlugInScanner::GetEntry(int i) const {
  // An index without an entry gives a null position. The returned entry stays the list's property
  // and is gone after RemoveAll.
  POSITION pos = m_list.FindIndex(i);
  return pos ? static_cast<const CPlugInEntry*>(m_list.GetAt(pos)) : nullptr;
}

BOOL CPlugInScanner::GetName(int i, LPSTR buffer, size_t size) const {
  const CPlugInEntry* entry = GetEntry(i);
  return entry ? copyOut(entry->m_strName, buffer, size) : FALSE;
}

BOOL CPlugInScanner::GetPath(int i, LPSTR buffer, size_t size) const {
  const CPlugInEntry* entry = GetEntry(i);
  return entry ? copyOut(entry->m_strPath, buffer, size) : FALSE;
}

BOOL CPlugInScanner::AddEntry(CPlugInEntry* entry) {
  if (!entry) return FALSE;
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    const auto* listed = static_cast<const CPlugInEntry*>(m_list.GetNext(pos));
    // Both must match: equal menu names from different files are listed side by side.
    if (listed->m_strName == entry->m_strName && listed->m_strPath == entry->m_strPath) return FALSE;
  }
  m_list.AddTail(entry);
  return TRUE;
}

void CPlugInScanner::RemoveAll() {
  // GetNext moves pos on before the entry is deleted. The nodes, now holding dead pointers, are
  // dropped afterwards.
  for (POSITION pos = m_list.GetHeadPosition(); pos;) delete m_list.GetNext(pos);
  m_list.RemoveAll();
}
