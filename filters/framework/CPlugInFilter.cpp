/*
 * Supplies the default answers for the selectors and steps a filter through its area one row at a
 * time. OnStart places inRect and outRect on the first row, and NextRow moves both down through
 * AdvanceRow. The steps that touch the record fail when it is null.
 */
#include "filters/framework/CPlugInFilter.h"

void CPlugInFilter::OnAbout() {}

int CPlugInFilter::OnParameters() { return 1; }

int CPlugInFilter::OnPrepare() {
  if (!m_pRecord) return 0;
  m_pRecord->bufferSpace = 0;
  return 1;
}

int CPlugInFilter::OnStart() {
  if (!m_pRecord) return 0;
  m_pRecord->inRect = m_pRecord->filterRect;
  // One row at full width: a filterRect with top 10 and bottom 20 starts as rows 10 to 11, and
  // NextRow answers FALSE once top reaches 20.
  m_pRecord->inRect.bottom = static_cast<int16_t>(m_pRecord->inRect.top + 1);
  m_pRecord->outRect = m_pRecord->inRect;
  return 1;
}

int CPlugInFilter::OnContinue() { return 1; }

int CPlugInFilter::OnFinish() { return 1; }

BOOL CPlugInFilter::NextRow() {
  if (!m_pRecord) return FALSE;
  const BOOL more = AdvanceRow(m_pRecord);
  m_pRecord->outRect = m_pRecord->inRect;
  return more;
}

void CPlugInFilter::LoadParameters(const void*) {}

void CPlugInFilter::StoreParameters(void*) const {}

void CPlugInFilter::SetRect(Rect& r, int left, int top, int right, int bottom) {
  r.top = static_cast<int16_t>(top);
  r.left = static_cast<int16_t>(left);
  r.bottom = static_cast<int16_t>(bottom);
  r.right = static_cast<int16_t>(right);
}

BOOL AdvanceRow(FilterRecord* record) {
  if (!record) return FALSE;
  ++record->inRect.top;
  ++record->inRect.bottom;
  return record->inRect.top < record->filterRect.bottom;
}
