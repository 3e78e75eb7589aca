// The device context object and the helpers every drawing call shares.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/screen/draw_log.h"
#include "platform/screen/surface.h"

namespace kv::gdi {

// A 64-bit sum or product brought back into int range.
inline int Sat(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

enum class DCType { Display, Memory, Surface };

// What SaveDC keeps and RestoreDC brings back.
struct DCState {
  Ref<PenObject> pen;
  Ref<BrushObject> brush;
  Ref<FontObject> font;
  Ref<BitmapObject> bitmap;  // memory DCs
  Ref<PaletteObject> palette;
  bool paletteBackground = false;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  POINT brushOrg{0, 0};
  POINT pos{0, 0};
  std::optional<Region> clip;  // the application's clip, in device coordinates
};

struct DCObject : GdiObject {
  DCObject() : GdiObject(Kind::DC) {}

  DCType type = DCType::Display;
  bool paletteDevice = false;  // the device the DC was made for (GetDeviceCaps answers for it)
  int technology = DT_RASDISPLAY;
  int logPixels = 96;
  int deviceWidth = 0;  // HORZRES and VERTRES
  int deviceHeight = 0;
  std::shared_ptr<screen::Surface> surface;  // display and surface DCs
  POINT origin{0, 0};                        // device (0, 0) on the surface
  std::optional<Region> visible;             // surface coordinates
  std::optional<Region> paint;               // surface coordinates
  uintptr_t owner = 0;
  DCState state;
  std::vector<DCState> saved;
  screen::DrawLog* log = nullptr;

  // The surface drawn on: the selected bitmap's for memory DCs.
  screen::Surface* Target() const;
  // Drawing's clip in surface coordinates: surface ∩ visible ∩ paint ∩ clip.
  const Region& Clip();
  void ClipChanged() { clipValid_ = false; }

  // Coordinates. Logical -> device follows the mapping mode; device -> surface adds the origin.
  POINT LpToDp(POINT p) const;
  POINT DpToLp(POINT p) const;
  POINT LpToSurface(POINT p) const {
    POINT d = LpToDp(p);
    return POINT{Sat(int64_t{d.x} + origin.x), Sat(int64_t{d.y} + origin.y)};
  }
  RECT LpRectToSurface(int l, int t, int r, int b) const;  // normalised
  int ScaleWidthToDevice(int w) const;                     // a length along x
  int ScaleHeightToDevice(int h) const;                    // a length along y
  int ScaleWidthToLogical(int w) const;
  int ScaleHeightToLogical(int h) const;
  bool Identity() const;  // logical == device

 private:
  Region clipCache_;
  bool clipValid_ = false;
  const screen::Surface* clipSurface_ = nullptr;
  int clipW_ = -1, clipH_ = -1;
};

std::shared_ptr<DCObject> LookupDC(HDC h);

// Rounds a * b / c to the nearest integer, halves away from zero (c != 0).
int64_t MulDivRound(int64_t a, int64_t b, int64_t c);

// Adds a record to the DC's log and to the log of every DC. DrawText records itself once and
// draws its lines below the recorded calls.
void Record(DCObject& dc, uint32_t hdc, screen::DrawRecord r);
bool Recording(const DCObject& dc);

}  // namespace kv::gdi
