/*
 * Scans for effect modules once, at construction, and afterwards answers from the records. An
 * index is a position in m_records, and LoadEffect joins the record's file name to the directory
 * to load that module again.
 */
#include "engine/CMAudioEffectHost.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/tempfile.h"

CMAudioEffectHost::CMAudioEffectHost(HINSTANCE) {
  // Modules come from the program directory only, never from the current or the caller's folder.
  m_strDirectory = CString(kv::ProgramDirectory().c_str()) + "/";

  const CString pattern = m_strDirectory + "*.afx";
  find_t found{};
  for (unsigned rc = _dos_findfirst(pattern, _A_NORMAL, &found); rc == 0; rc = _dos_findnext(&found)) {
    auto* info = new (std::nothrow) EFFECTINFO{};
    if (!info) {
      // Leaving the loop early skips the search's own end, so it is closed here; the records
      // already added stay usable.
      _dos_findclose(&found);
      break;
    }
    const CString path = m_strDirectory + found.name;
    LONG result;
    {
      // The inner scope deletes the effect before the next file is tried, so the scan holds one
      // module at a time.
      CMAudioEffect effect(path);
      result = effect.GetInfo(info);
    }
    if (result == EFFERR_OK)
      m_records.Add(info);
    else
      delete info;
  }
}

CMAudioEffectHost::~CMAudioEffectHost() {
  for (int i = 0; i < m_records.GetSize(); ++i) delete static_cast<EFFECTINFO*>(m_records[i]);
  m_records.RemoveAll();

  // The temporary directory is where a temporary name lands; the name itself is not kept.
  char name[256] = {};
  if (!GetTempFileName(0, "afx", 0, name)) return;
  // Called with 0, GetTempFileName creates the file it names, so this probe is removed.
  std::remove(name);
  char* slash = std::strrchr(name, '/');
  if (!slash) return;
  // Cutting after the slash turns "/tmp/x/afx1.tmp" into "/tmp/x/".
  slash[1] = 0;
  const std::string directory = name;
  find_t found{};
  for (unsigned rc = _dos_findfirst((directory + "~afx*.wav").c_str(), _A_NORMAL, &found); rc == 0;
       rc = _dos_findnext(&found))
    std::remove((directory + found.name).c_str());
}

int CMAudioEffectHost::GetCount() const { return m_records.GetSize(); }

LONG CMAudioEffectHost::GetInfo(int index, EFFECTINFO* info) const {
  if (index < 0 || index >= GetCount()) return EFFERR_BADINDEX;
  *info = *static_cast<const EFFECTINFO*>(m_records[index]);
  return EFFERR_OK;
}

CMAudioEffect* CMAudioEffectHost::LoadEffect(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const CString path = m_strDirectory + static_cast<const EFFECTINFO*>(m_records[index])->szFile;
  // A non-null result may still be an unloaded module; its calls then return EFFERR_NOTLOADED.
  return new (std::nothrow) CMAudioEffect(path);
}
