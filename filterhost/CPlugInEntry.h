// One plug-in of a tool's list: its menu name and the full path of its file.
#pragma once

#include "platform/mfc/afx.h"

class CPlugInEntry : public CObject {
 public:
  CPlugInEntry(LPCSTR name, LPCSTR path) : m_strName(name), m_strPath(path) {}
  ~CPlugInEntry() override = default;

  CString m_strName;
  CString m_strPath;
};
