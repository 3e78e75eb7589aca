// CMAudioEffect: one loaded audio effect module. Construction loads it and calls INIT; deletion
// calls QUIT and frees it. Entry points are looked up by name at each use.
#pragma once

#include "effects/common/effectinfo.h"
#include "platform/kernel/windef.h"
#include "platform/mfc/afx.h"

class CMAudioEffect : public CObject {
 public:
  // Loads the module at `path` (absolute, in the program directory) and calls its INIT. A module
  // whose file name does not fit EFFECTINFO's szFile is not loaded.
  explicit CMAudioEffect(LPCSTR path);
  ~CMAudioEffect() override;

  // 3 (EFFERR_NOTLOADED) when not loaded, 4 (EFFERR_NOENTRY) without GETINFO; else writes the
  // file name into the record and returns GETINFO's result.
  LONG GetInfo(EFFECTINFO* info);
  // 3, 4, or PREPARE's result.
  LONG Prepare(PAVISTREAM stream, LONG first, LONG count, LONG* cbBuffer, HWND hwnd);
  // 3, 4, or START's result. notify: the message in the low word, the window in the high word.
  LONG Start(PAVISTREAM stream, LONG first, LONG count, void* buffer, LONG cbBuffer, DWORD notify, WPARAM wParam);

  BOOL IsLoaded() const;

 private:
  FARPROC Entry(LPCSTR name) const;
  template <class Proc>
  Proc EntryAs(LPCSTR name) const;

  HINSTANCE m_hInstance;  // LoadLibrary's result; 32 or less: not loaded
  CString m_strFile;      // the file name without its directory
};
