// CMEngine: what the whole engine shares: AVIFile's start and end, the drawing binder, the audio
// effect host, the filter host tool, the program-wide drawing palette and the main window that
// receives progress messages. There is one instance, theEngine.
#pragma once

#include "engine/CMAudioEffectHost.h"
#include "engine/CMDrawBinder.h"
#include "filterhost/zunot.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/windef.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/afxwin.h"

class CMEngine : public CObject {
 public:
  CMEngine() = default;
  ~CMEngine() override;
  CMEngine(const CMEngine&) = delete;
  CMEngine& operator=(const CMEngine&) = delete;

  // Starts AVIFile, the drawing binder, the effect host and the filter host tool for the main
  // window, and on a palette device makes the colour-cube palette. 0, or 3 (everything undone) when a step fails.
  int Init(HINSTANCE hInstance, HWND hwndMain);
  // Clears the AVI clipboard, ends AVIFile and deletes what Init made. 0.
  int Exit();

  CPalette* GetPalette() const { return m_pPalette; }
  CMDrawBinder* GetDrawBinder() const { return m_pDrawBinder; }

  // A 256-entry palette keeping the 20 static colours and filling the rest with a 3-3-2 colour
  // cube; null when the system palette has fewer than 256 entries or no palette can be made.
  static CPalette* CreateColorCubePalette(CDC* pDC);

  // Read directly by the streams, the frame processor and the views; each may be null.
  WORD m_bAVIStarted = FALSE;
  CMDrawBinder* m_pDrawBinder = nullptr;
  CMAudioEffectHost* m_pEffectHost = nullptr;
  LPMPITOOL m_pFilterTool = nullptr;
  CPalette* m_pPalette = nullptr;  // owned
  HWND m_hwndMain = nullptr;
};

extern CMEngine theEngine;
