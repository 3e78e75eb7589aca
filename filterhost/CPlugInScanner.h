// The plug-in list of a tool and the scan that fills it: a folder's files that match a pattern are
// listed through a hidden list box (LB_DIR), and every file that is one of our plug-ins (an ELF
// shared object) with a resource of the wanted type becomes an entry {menu name, path}, in list
// box order. The files are read, never loaded. A 16-bit Windows file is not listed: it cannot load
// here.
#pragma once

#include <string>

#include "filterhost/CElfResourceReader.h"
#include "filterhost/CNEResourceReader.h"
#include "filterhost/CPlugInEntry.h"
#include "platform/mfc/afxcoll.h"

class CPlugInScanner {
 public:
  static constexpr int kListBoxId = 9999;

  CPlugInScanner() = default;
  ~CPlugInScanner();
  CPlugInScanner(const CPlugInScanner&) = delete;
  CPlugInScanner& operator=(const CPlugInScanner&) = delete;

  // Creates the hidden list box in the host window.
  BOOL Create(HWND host);
  // Adds the plug-ins of `folder` (relative to the current directory unless absolute) whose file
  // names match `pattern`, by their resources of `type`. FALSE when the folder listed no matching
  // file or memory ran out; plug-ins in the folder may then be loaded by path.
  BOOL Scan(LPCSTR folder, LPCSTR pattern, LPCSTR type);
  // The menu name of a file from its resource of `type`: our plug-in files, and 16-bit Windows
  // files through the NE reader. `buffer` holds CNEResourceReader::kNameSize bytes.
  BOOL ReadName(LPCSTR file, LPCSTR type, LPSTR buffer);

  int GetCount() const { return m_list.GetCount(); }
  // Entry i's name or path into a buffer of `size` bytes; FALSE when there is no entry i, the
  // string is empty or does not fit.
  BOOL GetName(int i, LPSTR buffer, size_t size) const;
  BOOL GetPath(int i, LPSTR buffer, size_t size) const;
  const CPlugInEntry* GetEntry(int i) const;
  // Appends unless an entry with the same name and path is listed; FALSE when refused.
  BOOL AddEntry(CPlugInEntry* entry);
  void RemoveAll();

 private:
  HWND m_hwndHost = nullptr;
  HWND m_hwndList = nullptr;
  CNEResourceReader m_reader;
  CElfResourceReader m_elfReader;
  CObList m_list;
};
