#include "engine/CMAudioEffect.h"

#include <cstring>

#include "platform/kernel/module.h"

namespace {

CString fileNameOf(LPCSTR path) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  return CString(slash ? slash + 1 : path ? path : "");
}

}  // namespace

CMAudioEffect::CMAudioEffect(LPCSTR path) : m_hInstance(nullptr), m_strFile(fileNameOf(path)) {
  // The host's record keeps the name in a fixed field: a name that does not fit would be cut and
  // name another file when the module is loaded again, so such a module is never loaded.
  if (m_strFile.IsEmpty() || m_strFile.GetLength() >= EFFECTINFO_FILE) return;
  m_hInstance = LoadLibrary(path);
  if (!IsLoaded()) return;
  if (auto init = EntryAs<EFFECTINITPROC>(EFFECT_INIT)) init();
}

CMAudioEffect::~CMAudioEffect() {
  if (!IsLoaded()) return;
  if (auto quit = EntryAs<EFFECTQUITPROC>(EFFECT_QUIT)) quit();
  FreeLibrary(m_hInstance);
}

BOOL CMAudioEffect::IsLoaded() const { return reinterpret_cast<uintptr_t>(m_hInstance) > 32; }

FARPROC CMAudioEffect::Entry(LPCSTR name) const { return IsLoaded() ? GetProcAddress(m_hInstance, name) : nullptr; }

template <class Proc>
Proc CMAudioEffect::EntryAs(LPCSTR name) const {
  // Through the generic function type, as GetProcAddress's callers do.
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(Entry(name)));
}

LONG CMAudioEffect::GetInfo(EFFECTINFO* info) {
  if (!IsLoaded()) return EFFERR_NOTLOADED;
  auto getInfo = EntryAs<EFFECTGETINFOPROC>(EFFECT_GETINFO);
  if (!getInfo) return EFFERR_NOENTRY;
  std::memcpy(info->szFile, static_cast<LPCSTR>(m_strFile), m_strFile.GetLength() + 1);
  return getInfo(info);
}

LONG CMAudioEffect::Prepare(PAVISTREAM stream, LONG first, LONG count, LONG* cbBuffer, HWND hwnd) {
  if (!IsLoaded()) return EFFERR_NOTLOADED;
  auto prepare = EntryAs<EFFECTPREPAREPROC>(EFFECT_PREPARE);
  if (!prepare) return EFFERR_NOENTRY;
  return prepare(stream, first, count, cbBuffer, hwnd);
}

LONG CMAudioEffect::Start(PAVISTREAM stream, LONG first, LONG count, void* buffer, LONG cbBuffer, DWORD notify,
                          WPARAM wParam) {
  if (!IsLoaded()) return EFFERR_NOTLOADED;
  auto start = EntryAs<EFFECTSTARTPROC>(EFFECT_START);
  if (!start) return EFFERR_NOENTRY;
  return start(stream, first, count, buffer, cbBuffer, notify, wParam);
}
