// CMAudioEffectHost: the audio effect modules ("*.afx") of the program directory, one EFFECTINFO
// record for each module whose GETINFO returned 0, in the order the directory search gives them.
// A module is loaded only during the scan and for one application (LoadEffect to the deletion of
// the CMAudioEffect it returns).
#pragma once

#include "effects/common/effectinfo.h"
#include "engine/CMAudioEffect.h"
#include "platform/kernel/windef.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/afxcoll.h"

class CMAudioEffectHost : public CObject {
 public:
  // Scans the program directory: each module is loaded, INIT, GETINFO, QUIT, freed.
  explicit CMAudioEffectHost(HINSTANCE hInstance);
  // Frees the records and removes the leftover effect output files ("~afx*.wav") of this
  // process's private temporary directory.
  ~CMAudioEffectHost() override;

  int GetCount() const;
  // Copies record i whole; 2 (EFFERR_BADINDEX) when i is out of range, else 0.
  LONG GetInfo(int index, EFFECTINFO* info) const;
  // The module of record i, loaded and initialised, for the caller to delete; NULL when the index
  // is out of range or memory is short.
  CMAudioEffect* LoadEffect(int index) const;

 private:
  CPtrArray m_records;     // EFFECTINFO*, owned
  CString m_strDirectory;  // the program directory with its trailing separator
};
