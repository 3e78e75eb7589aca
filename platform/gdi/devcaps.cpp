// GetDeviceCaps: the display (true colour or the 8-bit palette device), and the DCs made for it.
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

using namespace kv::gdi;

// Answers from figures stored in the DC, so a memory DC reports the device it was made for even if
// the screen changes later. An unknown DC or index gives 0.
KVAPI int GetDeviceCaps(HDC hdc, int index) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  const bool pal = dc->paletteDevice;
  const int dpi = dc->logPixels;
  switch (index) {
    case DRIVERVERSION:
      return 0x0300;
    case TECHNOLOGY:
      return dc->technology;
    case HORZSIZE:
      // Size in millimetres is pixels * 25.4 / dpi in whole numbers: 1024 pixels at 96 dpi give
      // 1024 * 254 / 960 = 270.9, rounded to 271.
      return static_cast<int>(MulDivRound(dc->deviceWidth, 254, int64_t{dpi} * 10));
    case VERTSIZE:
      return static_cast<int>(MulDivRound(dc->deviceHeight, 254, int64_t{dpi} * 10));
    case HORZRES:
      return dc->deviceWidth;
    case VERTRES:
      return dc->deviceHeight;
    case BITSPIXEL:
      return pal ? 8 : 32;
    case PLANES:
      return 1;
    case NUMBRUSHES:
      return -1;
    case NUMPENS:
      return -1;
    case NUMMARKERS:
      return 0;
    case NUMFONTS:
      return 0;
    case NUMCOLORS:
      // Matches the 20 static entries that NearestStatic searches for plain RGB colours.
      return pal ? 20 : -1;
    case PDEVICESIZE:
      return 0;
    case CURVECAPS:
      return 0;  // curves are drawn by GDI itself
    case LINECAPS:
      return 0;
    case POLYGONALCAPS:
      return 0;
    case TEXTCAPS:
      return 0;
    case CLIPCAPS:
      return CP_RECTANGLE;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
             RC_STRETCHDIB | (pal ? RC_PALETTE : 0);
    case ASPECTX:
      return 36;
    case ASPECTY:
      return 36;
    // The diagonal of the two aspects: the square root of 36 * 36 + 36 * 36 is 50.9.
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
      return dpi;
    case LOGPIXELSY:
      return dpi;
    case SIZEPALETTE:
      return pal ? 256 : 0;
    case NUMRESERVED:
      return pal ? 20 : 0;
    case COLORRES:
      return pal ? 18 : 24;
    default:
      return 0;
  }
}
