// CMVideoStream's video filter plug-ins: the menu from the engine's filter host tool, and a
// plug-in run over a range through the frame processor.
#include "engine/CMEngine.h"
#include "engine/CMFrameProcessor.h"
#include "engine/CMVideoStream.h"
#include "filterhost/zunot.h"

BOOL CMVideoStream::ScanPlugIns(LPCSTR lpszFolder) {
  if (!theEngine.m_pFilterTool) return FALSE;
  return ZUNOTOOL_SCANPLUGIN(theEngine.m_pFilterTool, lpszFolder, nullptr, nullptr);
}

int CMVideoStream::GetPlugInMenu(HMENU hMenu) {
  if (!theEngine.m_pFilterTool) return CLIPERR_STREAMFAIL;
  return ZUNOTOOL_GETPLUGINMENUITEM(theEngine.m_pFilterTool, hMenu) ? CLIPERR_OK : CLIPERR_STREAMFAIL;
}

int CMVideoStream::ApplyPlugIn(UINT nCommand, DWORD dwNotify, const CMTimeValue* pStart, const CMTimeValue* pLength) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  const CMTimeValue start = pStart ? *pStart : CMTimeValue(0, m_SampleTime.GetRate());
  // Without pLength the range runs from start to the end of the stream: for 100 samples and a
  // start of 10 sample times, that is 90 sample times.
  const CMTimeValue length = pLength ? *pLength : m_SampleTime * static_cast<LONG>(m_Info.dwLength) - start;
  // A bad range and a failed undo save both come back as CLIPERR_NOSTREAM. The edit starts below
  // this line, so this path returns without RestoreUndo; later failures must reach the cleanup at
  // the end instead of returning early.
  if (CheckRange(&start, &length) != CLIPERR_OK || SaveUndo() != CLIPERR_OK) return CLIPERR_NOSTREAM;

  PAVISTREAM pPiece = nullptr;
  PAVISTREAM pResult = nullptr;
  int result = CutCopy(&start, &length, &pPiece, TRUE) == CLIPERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
  if (result == CLIPERR_OK) {
    CMFrameProcessor processor;
    switch (processor.ApplyPlugIn(&pResult, pPiece, nCommand, dwNotify)) {
      case CMFrameProcessor::kOk:
        result = CLIPERR_OK;
        break;
      case CMFrameProcessor::kCancelled:
        result = CLIPERR_CANCELLED;
        break;
      case CMFrameProcessor::kNoTempFile:
        result = CLIPERR_TEMPFILE;
        break;
      case CMFrameProcessor::kWriteFailed:
        result = CLIPERR_NOTOPEN;  // 8: a frame could not be written
        break;
      case CMFrameProcessor::kSizeDiffers:
        // Passed on as the frame processor's own value, not translated to a CLIPERR code like the
        // other outcomes.
        result = CMFrameProcessor::kSizeDiffers;
        break;
      default:
        result = CLIPERR_CANCELLED;  // 5: the run failed
        break;
    }
  }
  // PasteStream takes a sample position, so the start time is divided by the time of one sample.
  if (result == CLIPERR_OK && PasteStream(start / m_SampleTime, pResult) != AVIERR_OK) result = CLIPERR_STREAMFAIL;
  if (pPiece) AVIStreamRelease(pPiece);
  if (pResult) AVIStreamRelease(pResult);
  if (result != CLIPERR_OK) RestoreUndo();
  // Runs after a paste and after an undo alike, and its failure replaces the earlier result: a
  // cancelled run can then come back as CLIPERR_STREAMFAIL.
  if (RefreshInfo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  return result;
}
