/*
 * Starts and stops the services shared by the engine and builds the drawing palette for palette
 * devices. Init acquires them in sequence and calls Exit when one fails, so Exit has to cope with
 * a partly started engine: it goes by m_bAVIStarted and resets each pointer after its release.
 */
#include "engine/CMEngine.h"

#include <array>
#include <new>
#include <vector>

#include "engine/cliperr.h"
#include "platform/avifile/avifile.h"
#include "platform/user/user.h"

CMEngine theEngine;

namespace {

constexpr int kPaletteSize = 256;
constexpr int kStaticLow = 10;    // system colours 0 to 9
constexpr int kStaticHigh = 246;  // and 246 to 255

// Packs three bits of red, three of green and two of blue into 0 to 255: (255, 128, 64) gives 224
// + 16 + 1 = 241.
int CubeCell(const PALETTEENTRY& e) { return (e.peRed & 0xE0) | ((e.peGreen & 0xE0) >> 3) | (e.peBlue >> 6); }

}  // namespace

CMEngine::~CMEngine() { Exit(); }

int CMEngine::Init(HINSTANCE hInstance, HWND hwndMain) {
  // A repeated Init first releases what the earlier one made.
  Exit();
  if (!IsWindow(hwndMain)) return CLIPERR_NOMEMORY;
  m_hwndMain = hwndMain;
  AVIFileInit();
  m_bAVIStarted = TRUE;
  m_pDrawBinder = new (std::nothrow) CMDrawBinder();
  if (!m_pDrawBinder) {
    Exit();
    return CLIPERR_NOMEMORY;
  }
  m_pEffectHost = new (std::nothrow) CMAudioEffectHost(hInstance);
  if (!m_pEffectHost) {
    Exit();
    return CLIPERR_NOMEMORY;
  }
  m_pFilterTool = ZUNOTOOL_NEW(hwndMain);
  if (!m_pFilterTool) {
    Exit();
    return CLIPERR_NOMEMORY;
  }
  // The palette is optional: without a palette device, or when none can be made, m_pPalette stays
  // null and Init still succeeds.
  if (HDC hdc = GetDC(hwndMain)) {
    if (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) m_pPalette = CreateColorCubePalette(CDC::FromHandle(hdc));
    ReleaseDC(hwndMain, hdc);
  }
  return CLIPERR_OK;
}

int CMEngine::Exit() {
  if (m_bAVIStarted) {
    // The clipboard is emptied while AVIFile is still running; the flag keeps AVIFileExit paired
    // with one AVIFileInit.
    AVIClearClipboard();
    AVIFileExit();
    m_bAVIStarted = FALSE;
  }
  delete m_pDrawBinder;
  m_pDrawBinder = nullptr;
  delete m_pEffectHost;
  m_pEffectHost = nullptr;
  ZUNOTOOL_DELETE(m_pFilterTool);
  m_pFilterTool = nullptr;
  delete m_pPalette;
  m_pPalette = nullptr;
  m_hwndMain = nullptr;
  return CLIPERR_OK;
}

CPalette* CMEngine::CreateColorCubePalette(CDC* pDC) {
  if (!pDC) return nullptr;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + kPaletteSize * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = kPaletteSize;
  PALETTEENTRY* entries = pal->palPalEntry;
  if (GetSystemPaletteEntries(pDC->GetSafeHdc(), 0, kPaletteSize, entries) < static_cast<UINT>(kPaletteSize))
    return nullptr;
  std::array<bool, kPaletteSize> taken{};
  for (int i = 0; i < kPaletteSize; ++i) {
    // Only the cells of the static colours are marked, so that the cube does not spend entries on
    // near duplicates of them.
    if (i >= kStaticLow && i < kStaticHigh) continue;
    taken[static_cast<size_t>(CubeCell(entries[i]))] = true;
  }
  int next = kStaticLow;
  for (int cell = 0; cell < kPaletteSize && next < kPaletteSize; ++cell) {
    if (taken[static_cast<size_t>(cell)]) continue;
    // Undoes CubeCell: cell 241 gives r 7, g 4, b 1. The steps of 36 and 84 bring all three
    // channels to the same top level, 7 * 36 + 1 = 3 * 84 + 1 = 253.
    const int r = cell >> 5, g = (cell >> 2) & 7, b = cell & 3;
    entries[next].peRed = static_cast<BYTE>(r * 36 + 1);
    entries[next].peGreen = static_cast<BYTE>(g * 36 + 1);
    entries[next].peBlue = static_cast<BYTE>(b * 84 + 1);
    entries[next].peFlags = 0;
    ++next;
  }
  auto* pPalette = new (std::nothrow) CPalette;
  if (pPalette && !pPalette->CreatePalette(pal)) {
    delete pPalette;
    pPalette = nullptr;
  }
  return pPalette;
}
