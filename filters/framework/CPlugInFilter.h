// The base of every filter object: one virtual operation per selector, the row stepping, and the
// exchange of the filter's parameter fields with the parameter block.
#pragma once

#include "filterhost/PIFilter.h"
#include "platform/mfc/afx.h"

class CPlugInFilter : public CObject {
 public:
  CPlugInFilter() = default;
  ~CPlugInFilter() override = default;

  // One operation per selector; 1 is success, anything else a failure.
  virtual void OnAbout();
  virtual int OnParameters();
  virtual int OnPrepare();
  virtual int OnStart();
  virtual int OnContinue();
  virtual int OnFinish();
  // Moves inRect and outRect one row down; TRUE while rows remain.
  virtual BOOL NextRow();

  // The filter's parameter fields from and into the parameter block (which holds at least the
  // library's block size). The base has none.
  virtual void LoadParameters(const void* block);
  virtual void StoreParameters(void* block) const;

  static void SetRect(Rect& r, int left, int top, int right, int bottom);

  FilterRecord* m_pRecord = nullptr;
  int16_t m_nReserved = 0;
};

// Moves the record's inRect one row down; TRUE while its new top is above filterRect's bottom.
BOOL AdvanceRow(FilterRecord* record);
