/*
 * Filters one row per continue call: it asks for an abort, reports progress, hands the row to
 * FilterRow and steps on. A pending abort counts as a failure, so the row is left undone.
 */
#include "filters/framework/CPointFilter.h"

#include "filters/framework/CFilterAboutDlg.h"

void CPointFilter::OnAbout() { RunAboutBox(); }

int CPointFilter::OnParameters() { return m_pRecord ? 1 : 0; }

int CPointFilter::OnContinue() {
  if (!m_pRecord) return 0;
  FilterRecord& rec = *m_pRecord;
  if (rec.abortProc && rec.abortProc()) return 0;
  if (rec.progressProc)
    rec.progressProc(rec.inRect.top - rec.filterRect.top, rec.filterRect.bottom - rec.filterRect.top);
  const int width = rec.filterRect.right - rec.filterRect.left;
  if (width > 0 && rec.planes > 0)
    FilterRow(static_cast<const BYTE*>(rec.inData), static_cast<BYTE*>(rec.outData), width, rec.planes, rec.inRect.top);
  if (!NextRow()) {
    // Empty rectangles mark the end: no rows are left to ask for.
    rec.inRect = Rect{0, 0, 0, 0};
    rec.outRect = Rect{0, 0, 0, 0};
  }
  return 1;
}
