// The tool object behind ZUNOT's exports: made for one window, it keeps a plug-in list, the image
// to filter and a filter manager, and between runs of the same plug-in that plug-in's parameters
// and private data.
//
// Saved data and parameters belong to the plug-in file they came from: a run of another file (by
// menu id, by path or through the loaded module) starts without them, and the tool frees them.
// While a run or an About call is in progress (its abort callback dispatches messages), another
// one is refused everywhere in ZUNOT, the running tool neither loads nor frees its plug-in, and a
// deletion of the running tool is deferred until the call has returned.
#pragma once

#include <string>

#include "filterhost/CMPSFilterMan.h"
#include "filterhost/CPlugInScanner.h"
#include "platform/mfc/afx.h"

class CMPITool : public CObject {
  DECLARE_DYNAMIC(CMPITool)

 public:
  explicit CMPITool(HWND hwnd);
  ~CMPITool() override;

  // The list box and the progress target; FALSE when the list box cannot be made.
  BOOL Create();

  BOOL SetImage(HGLOBAL hDib);
  BOOL GetPlugInName(LPCSTR file, LPCSTR resType, LPSTR buffer);
  void NewBrowse();
  BOOL ScanPlugIn(LPCSTR folder, LPCSTR pattern, LPCSTR resType);
  BOOL GetPlugInMenuItem(HMENU menu);
  BOOL GetPlugInModuleByMenuId(UINT id, LPSTR buffer);
  BOOL LoadPlugIn(LPCSTR path);
  void FreePlugIn();
  int NewPlugIn(LPCSTR path);
  int DoPlugIn(BOOL showDialog);
  int OnPlugIn(UINT id, BOOL showDialog);
  void Abort();
  BOOL DoPlugInAbout(LPCSTR path);

  // Deletes the tool now, or once its run has returned (the run is aborted meanwhile).
  void Delete();
  // Completes a deferred deletion once no call of the tool is in progress; true when it deleted.
  bool DeleteIfPending();

  // Read by tests.
  intptr_t SavedData() const { return m_savedData; }
  FOTOHANDLE SavedParameters() const { return m_savedParameters; }

 private:
  int Run(LPCSTR path);
  static bool CallInProgress();

  HWND m_hwndHost;
  HGLOBAL m_hImage = nullptr;
  CPlugInScanner m_scanner;
  CMPSFilterMan m_filterMan;
  int16_t m_bLoaded = 0;
  intptr_t m_savedData = 0;
  FOTOHANDLE m_savedParameters = nullptr;
  int16_t m_bShowDialog = 1;
  int16_t m_nLastPlugIn = -1;
  int16_t m_bPlugInChanged = 1;

  std::string m_strLoadedPath;  // the file of the loaded module
  std::string m_strSavedOwner;  // the file the saved data and parameters came from
  int m_nBusy = 0;
  bool m_bDeletePending = false;
};
