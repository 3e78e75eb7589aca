// The filter manager: loads one plug-in library, finds its ENTRYPOINT1 and drives it through the
// selector sequence over one 24-bit DIB, moving the image to and from the plug-in in bands.
#pragma once

#include "filterhost/FILTERJOB.h"
#include "filterhost/PIFilter.h"
#include "platform/mfc/afx.h"

class CMPSFilterMan : public CObject {
  DECLARE_DYNCREATE(CMPSFilterMan)

 public:
  CMPSFilterMan();
  ~CMPSFilterMan() override;

  // Keeps the window and makes it the target of progress messages (null: none). TRUE.
  BOOL SetHostWindow(HWND hwnd);
  HWND GetHostWindow() const { return m_hwndHost; }

  // Frees the loaded module, then loads path. FALSE after "Cannot load Plug-in".
  BOOL LoadPlugIn(LPCSTR path);
  void FreePlugIn();
  BOOL IsPlugInLoaded() const { return m_hModule != nullptr; }

  // Runs the loaded plug-in over the job's image: ZUNOT_RUN_FAILED, _DONE or _ABORTED. The data
  // value and the job's parameters handle are read before the run and written back by it.
  int RunFilter(FILTERJOB* job, intptr_t* data, BOOL showDialog);
  // The About call: 1 when it succeeded, else 0.
  int DoAbout();
  void Abort();

  // The record of the current or last run.
  const FilterRecord& Record() const { return m_record; }

 private:
  // One selector call; TRUE when the plug-in left its result word at 0. An exception out of the
  // plug-in counts as a failure and marks the plug-in broken for the rest of the call sequence.
  BOOL CallEntryPoint(FilterEntryProc entry, int16_t selector, intptr_t* data);
  void FillRecord(const FILTERJOB& job);
  FilterEntryProc FindEntryPoint();

  HWND m_hwndHost = nullptr;
  HINSTANCE m_hModule = nullptr;
  FilterRecord m_record{};
  WORD m_hostWord = 0;  // the word that platformData points to
  bool m_bBroken = false;
};
