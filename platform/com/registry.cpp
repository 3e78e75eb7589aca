/*
 * Serves the key API from an in-memory tree of shared nodes; handles other than the root's each
 * hold a reference to a node. Calls that read or change keys first run EnsureLoaded, then lock the
 * tree mutex, turn the handle into a node with keyOf and walk down from it with Find. Merges read
 * and parse a file without the tree lock, then hand Apply one list of operations. The load mutex
 * is taken before the tree mutex, and neither is recursive.
 */
#include "platform/com/registry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/com/registry_store.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/module.h"

namespace kv::com {

std::string LowerKey(const std::string& name) {
  std::string s = name;
  // The lambda takes unsigned char because tolower is undefined for the negative values that plain
  // char can give for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

RegistryStore& RegistryStore::Get() {
  static RegistryStore* store = new RegistryStore;  // lives until exit
  return *store;
}

std::shared_ptr<RegKey> RegistryStore::Root() { return root_; }

// The caller must hold the tree mutex. An empty path returns `from` itself. Children are keyed by
// lower-case name, so creating "ABC" where "abc" exists returns the old key with its old spelling.
std::shared_ptr<RegKey> RegistryStore::Find(const std::shared_ptr<RegKey>& from, const std::vector<std::string>& path,
                                            bool create) {
  std::shared_ptr<RegKey> key = from;
  for (const std::string& part : path) {
    std::string lower = LowerKey(part);
    auto it = key->children.find(lower);
    if (it == key->children.end()) {
      if (!create) return nullptr;
      auto child = std::make_shared<RegKey>();
      child->name = part;
      it = key->children.emplace(lower, std::move(child)).first;
    }
    key = it->second;
  }
  return key;
}

// One lock covers the whole list, so a thread that takes the tree mutex sees none or all of a
// file's changes. Setting a value creates its key; clearing one does not.
void RegistryStore::Apply(const std::vector<RegOp>& ops) {
  std::lock_guard lock(mutex_);
  for (const RegOp& op : ops) {
    switch (op.kind) {
      case RegOp::kCreateKey:
        Find(root_, op.path, true);
        break;
      case RegOp::kSetValue: {
        auto key = Find(root_, op.path, true);
        key->value = op.value;
        key->hasValue = true;
        break;
      }
      case RegOp::kClearValue:
        if (auto key = Find(root_, op.path, false)) {
          key->value.clear();
          key->hasValue = false;
        }
        break;
      // Needs a path of at least one component. Erasing the entry takes the whole subtree out of
      // the tree, but a node still open through a handle lives on, detached, until that handle is
      // closed.
      case RegOp::kDeleteKey: {
        std::vector<std::string> parentPath(op.path.begin(), op.path.end() - 1);
        if (auto parent = Find(root_, parentPath, false)) parent->children.erase(LowerKey(op.path.back()));
        break;
      }
    }
  }
}

void RegistryStore::EnsureLoaded() {
  std::lock_guard lock(loadMutex_);
  if (loaded_) return;
  // Set before the merge, whose result is dropped, so a failed first load is not tried again. The
  // load mutex stays held meanwhile, making a second caller wait for the filled tree. Callers must
  // not hold the tree mutex, because Apply locks it.
  loaded_ = true;
  MergeDirectory(ProgramDirectory());
}

void RegistryStore::Reset(bool mergeOnFirstUse) {
  std::lock_guard loadLock(loadMutex_);
  std::lock_guard lock(mutex_);
  // The root node is emptied rather than replaced. Handles to former subkeys still reach their
  // detached nodes.
  root_->children.clear();
  root_->value.clear();
  root_->hasValue = false;
  loaded_ = !mergeOnFirstUse;
}

}  // namespace kv::com

namespace {

using kv::com::RegistryStore;
using kv::com::RegKey;

// Open keys other than HKEY_CLASSES_ROOT, which is handle 1.
kv::HandleTable<std::shared_ptr<RegKey>>& keys() {
  static auto* table = new kv::HandleTable<std::shared_ptr<RegKey>>(2);
  return *table;
}

std::shared_ptr<RegKey> keyOf(HKEY h) {
  auto n = reinterpret_cast<uintptr_t>(h);
  if (n == 1) return RegistryStore::Get().Root();
  // Checked before the narrowing cast; otherwise a 64-bit value such as 0x100000002 would pass for
  // handle 2.
  if (n > 0xFFFF) return nullptr;
  auto* p = keys().Get(static_cast<uint32_t>(n));
  return p ? *p : nullptr;
}

bool splitSubKey(LPCSTR sub, std::vector<std::string>& path) {
  path.clear();
  // The empty path makes Find return the starting key, which is how a null or empty subkey comes
  // to mean hKey itself.
  if (!sub || !*sub) return true;
  return kv::com::SplitRegPath(sub, path);
}

LONG openKey(HKEY hKey, LPCSTR sub, PHKEY out, bool create) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  auto& store = RegistryStore::Get();
  store.EnsureLoaded();
  std::vector<std::string> path;
  if (!splitSubKey(sub, path)) return ERROR_BADKEY;
  std::shared_ptr<RegKey> key;
  {
    // The handle lookup and the walk share one lock. The shared pointer then keeps the node alive
    // after the lock is released, even if the key is deleted before the handle is made.
    std::lock_guard lock(store.Mutex());
    auto from = keyOf(hKey);
    if (!from) return ERROR_INVALID_HANDLE;
    key = store.Find(from, path, create);
  }
  if (!key) return ERROR_BADKEY;
  uint32_t h = keys().Insert(std::make_unique<std::shared_ptr<RegKey>>(std::move(key)));
  if (!h) return ERROR_OUTOFMEMORY;
  *out = reinterpret_cast<HKEY>(static_cast<uintptr_t>(h));
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) { return openKey(hKey, lpSubKey, phkResult, false); }

LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) { return openKey(hKey, lpSubKey, phkResult, true); }

LONG RegCloseKey(HKEY hKey) {
  auto n = reinterpret_cast<uintptr_t>(hKey);
  // The root handle is not in the table, so closing it succeeds and changes nothing.
  if (n == 1) return ERROR_SUCCESS;
  if (n < 2 || n > 0xFFFF || !keys().Remove(static_cast<uint32_t>(n))) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpValue, LONG* lpcb) {
  if (!lpcb) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  store.EnsureLoaded();
  std::vector<std::string> path;
  if (!splitSubKey(lpSubKey, path)) return ERROR_BADKEY;
  std::lock_guard lock(store.Mutex());
  auto from = keyOf(hKey);
  if (!from) return ERROR_INVALID_HANDLE;
  auto key = store.Find(from, path, false);
  if (!key) return ERROR_BADKEY;
  // Counts the terminating zero: "abc" needs 4, so a buffer of 3 gets ERROR_MORE_DATA with 4 in
  // *lpcb. A key whose value was never set reads as an empty string and needs 1.
  LONG need = static_cast<LONG>(key->value.size() + 1);
  if (lpValue) {
    if (*lpcb < need) {
      *lpcb = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(lpValue, key->value.c_str(), need);
  }
  *lpcb = need;
  return ERROR_SUCCESS;
}

LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData) {
  if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
  // The scan stops one past the limit, so 4095 characters pass, while a longer string gives 4096
  // and is refused without being read further.
  size_t len = strnlen(lpData, MAX_REGVALUE + 1);
  if (len > MAX_REGVALUE) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  store.EnsureLoaded();
  std::vector<std::string> path;
  if (!splitSubKey(lpSubKey, path)) return ERROR_BADKEY;
  std::lock_guard lock(store.Mutex());
  auto from = keyOf(hKey);
  if (!from) return ERROR_INVALID_HANDLE;
  auto key = store.Find(from, path, true);
  key->value.assign(lpData, len);
  key->hasValue = true;
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY hKey, DWORD iSubKey, LPSTR lpName, DWORD cchName) {
  if (!lpName) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  store.EnsureLoaded();
  std::lock_guard lock(store.Mutex());
  auto key = keyOf(hKey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (iSubKey >= key->children.size()) return ERROR_NO_MORE_ITEMS;
  // The index counts in lower-case order, but the name returned keeps its first spelling. Deleting
  // a subkey between calls shifts the later ones down by one, so a loop that deletes should ask
  // for index 0 again.
  auto it = std::next(key->children.begin(), iSubKey);
  const std::string& name = it->second->name;
  if (cchName < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), name.size() + 1);
  return ERROR_SUCCESS;
}

namespace kv::com {

LONG MergeFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return ERROR_CANTOPEN;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ERROR_CANTOPEN;
  std::string text;
  char buf[8192];
  while (in) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<size_t>(in.gcount()));
    // Tested after each block, so an oversized file is given up at most 8192 bytes past the limit.
    if (text.size() > kMaxRegFileBytes) return ERROR_BADDB;
  }
  if (in.bad()) return ERROR_CANTREAD;
  std::vector<RegOp> ops;
  // The whole text is parsed before Apply runs, so a malformed file changes nothing.
  if (!ParseRegFile(text, ops)) return ERROR_BADDB;
  RegistryStore::Get().Apply(ops);
  return ERROR_SUCCESS;
}

LONG MergeDirectory(const std::string& dir) {
  if (dir.empty()) return ERROR_CANTOPEN;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string ext = entry.path().extension().string();
    if (LowerKey(ext) == ".reg" && entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  if (ec) return ERROR_CANTOPEN;
  // Directory order is unspecified, and a later file overrides an earlier one, so sorting makes
  // the outcome repeatable. Names that differ only in case, such as "A.reg" and "a.reg", are
  // ordered by path.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    std::string la = LowerKey(a.filename().string()), lb = LowerKey(b.filename().string());
    return la != lb ? la < lb : a < b;
  });
  LONG result = ERROR_SUCCESS;
  for (const auto& f : files) {
    LONG r = MergeFile(f.string());
    if (r != ERROR_SUCCESS && result == ERROR_SUCCESS) result = r;
  }
  return result;
}

}  // namespace kv::com

// An explicit merge comes after the first-use merge, so that it is never overwritten by it.
LONG RegMergeFile(LPCSTR lpPath) {
  if (!lpPath) return ERROR_INVALID_PARAMETER;
  kv::com::RegistryStore::Get().EnsureLoaded();
  return kv::com::MergeFile(lpPath);
}

LONG RegMergeProgramDirectory(void) {
  // The first-use merge keeps no result, so the files are merged again here to obtain one. This
  // also puts back file values that were changed since.
  kv::com::RegistryStore::Get().EnsureLoaded();
  return kv::com::MergeDirectory(kv::ProgramDirectory());
}
