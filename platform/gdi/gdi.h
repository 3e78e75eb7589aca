// The drawing area of the platform layer: device contexts, bitmaps and DIBs, palettes, pens,
// brushes, fonts and text, regions, raster operations, mapping modes and the rectangle helpers.
// One header for the suite to include.
#pragma once

#include "platform/kernel/dib.h"
#include "platform/kernel/windef.h"

// ---------------------------------------------------------------------------------------------
// Records

struct BITMAP {
  int bmType;  // 0
  int bmWidth;
  int bmHeight;
  // A 17-pixel row at 1 bit per pixel needs 3 bytes and is stored as 4. DIB rows are padded to 32
  // bits instead, so the two layouts can differ in stride and must not be block-copied into each
  // other.
  int bmWidthBytes;  // bytes per row in GetBitmapBits' layout: rows padded to 16 bits
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void* bmBits;
};
typedef BITMAP* LPBITMAP;

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // only x counts
  COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // lbStyle decides the reading: an HS_ value for BS_HATCHED, a handle for BS_PATTERN. The type is
  // pointer-sized so that a handle fits without truncation.
  INT_PTR lbHatch;  // the hatch style, or the bitmap handle of a pattern brush
};
typedef LOGBRUSH* LPLOGBRUSH;

// The size includes the terminating NUL, which leaves 31 characters for the name.
#define LF_FACESIZE 32
struct LOGFONT {
  // By the platform's convention a positive value asks for the cell height, a negative one for the
  // character height without internal leading, and 0 for a default size.
  int lfHeight;
  int lfWidth;
  int lfEscapement;
  int lfOrientation;
  int lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  // Pitch sits in the low two bits and family in the high four: FIXED_PITCH | FF_MODERN is 0x01 |
  // 0x30 = 0x31. Mask before comparing either part.
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;

struct TEXTMETRIC {
  int tmHeight;
  // tmHeight is tmAscent plus tmDescent. Internal leading lies inside that height, while external
  // leading lies outside it and is added between lines.
  int tmAscent;
  int tmDescent;
  int tmInternalLeading;
  int tmExternalLeading;
  int tmAveCharWidth;
  int tmMaxCharWidth;
  int tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  // Not interchangeable with lfPitchAndFamily: bit 0x01 means fixed pitch there and variable pitch
  // here.
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int tmOverhang;
  int tmDigitizedAspectX;
  int tmDigitizedAspectY;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  // The array really runs to palNumEntries, so the block is allocated with the extra entries: for
  // 256 colours, 8 + 255 * 4 = 1028 bytes. sizeof(LOGPALETTE) covers a single entry.
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

// ---------------------------------------------------------------------------------------------
// Constants

// Ternary raster operations: the high word's low byte is the truth table over P, S and D.
#define SRCCOPY 0x00CC0020L
// The operands have the columns P = 0xF0, S = 0xCC and D = 0xAA, and a code's table is its
// operation applied to them: S | D gives 0xCC | 0xAA = 0xEE.
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
// Despite its prefix this reads the source too: P | ~S | D is 0xF0 | 0x33 | 0xAA = 0xFB. PatBlt
// has no source DC, so it can't serve this code.
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Binary raster operations of pens (SetROP2).
#define R2_BLACK 1
// Each mode is one more than its truth table over P = 0xC and D = 0xA. Here ~(P | D) is 0x1,
// giving 2; R2_COPYPEN is 0xC + 1 = 13.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
// Drawing the same pixels twice restores them, which suits rubber-band outlines. It also means
// that a pixel touched twice by one figure would vanish.
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Stretching modes.
#define BLACKONWHITE 1
// When shrinking, BLACKONWHITE ANDs the dropped rows and columns into the kept ones, WHITEONBLACK
// ORs them, and COLORONCOLOR discards them. Combining palette indices bitwise can yield unrelated
// colours, so colour images normally use the last.
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Polygon fill modes.
#define ALTERNATE 1
// In a five-pointed star drawn with one stroke, the centre is wound around twice: ALTERNATE leaves
// it empty and WINDING fills it.
#define WINDING 2

// Mapping modes.
#define MM_TEXT 1
// SetMapMode derives the extents of MM_LOMETRIC to MM_TWIPS from the device size. At 96 pixels per
// inch, a 1920-pixel width becomes 1920 * 254 / 96 = 5080 units here. The viewport height is
// negated, so y grows upwards.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// The viewport axis with the larger scale is shrunk: window 100 x 100 with viewport 200 x 50 ends
// as viewport 50 x 50. Entering from a mode other than MM_ANISOTROPIC first resets both extents to
// 1 x 1.
#define MM_ISOTROPIC 7
// Entering this mode leaves the extents alone, so a switch from MM_TWIPS keeps the twips scale
// until the caller changes it.
#define MM_ANISOTROPIC 8

// Region results and combination modes.
#define ERROR 0
// An empty result is still a success and nonzero; only ERROR tests as false.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// Order matters here: the result is the first region minus the second. RGN_COPY takes the first
// and ignores the second.
#define RGN_DIFF 4
#define RGN_COPY 5

// Pen styles.
#define PS_SOLID 0
// Dash patterns show only at a pen width of 1; DrawPath gathers wider strokes into a solid region
// without looking at the dashes.
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
// Colour depth is BITSPIXEL times PLANES, so neither value is enough alone: 1 bit on 4 planes
// gives 16 colours, as does 4 bits on 1 plane.
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
// Point sizes convert through this value: 12 points at 96 pixels per inch is 12 * 96 / 72 = 16
// pixels.
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// TECHNOLOGY values.
#define DT_PLOTTER 0
// These share the DT_ prefix with the DrawText formats but not their meaning: DT_RASDISPLAY and
// DT_CENTER are both 1.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// CLIPCAPS and RASTERCAPS bits.
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// Text alignment.
#define TA_NOUPDATECP 0
// Text then starts at the current position instead of the x and y passed, and the position
// advances past it.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// This contains the TA_RIGHT bit, so testing align & TA_RIGHT also matches centred text. Mask with
// TA_CENTER and compare: 6 is centred, 2 right, 0 left. TA_BASELINE contains TA_BOTTOM in the same
// way.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options.
#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText formats.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
// The tab width travels in bits 8 to 15 of the format, which the flags from DT_NOCLIP to
// DT_NOPREFIX also occupy. A width of 4 is 0x0400, the same bit as DT_CALCRECT, so these can't be
// combined.
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
// Without this flag, an & underlines the next character and && draws a single &; text from users
// or files usually needs it.
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font, as on the platform.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// Palette entry flags.
#define PC_RESERVED 0x01
// AnimatePalette changes only entries carrying PC_RESERVED. PC_EXPLICIT turns the entry's low word
// into a hardware palette index instead of a colour.
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// CreateDIBitmap.
#define CBM_INIT 0x04L

// Compare with this value explicitly: black is 0 and a valid colour, so a plain truth test can't
// detect failure.
#define CLR_INVALID 0xFFFFFFFF

// ---------------------------------------------------------------------------------------------
// Device contexts and their attributes

KVAPI HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// A new memory DC holds a 1 x 1 monochrome bitmap, so a bitmap has to be selected before drawing
// is useful.
KVAPI HDC CreateCompatibleDC(HDC hdc);
KVAPI BOOL DeleteDC(HDC hdc);
KVAPI int SaveDC(HDC hdc);
// Levels above the restored one are discarded: with three saved, RestoreDC(hdc, 1) also drops 2
// and 3, while -1 restores level 3.
KVAPI BOOL RestoreDC(HDC hdc, int savedDC);  // a positive level, or -n for the n-th latest
KVAPI int GetDeviceCaps(HDC hdc, int index);

// Keep the object returned and select it back before deleting your own, since DeleteObject refuses
// one still selected. Palettes go through SelectPalette instead.
KVAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);  // a region selects a clip region (returns its type)
KVAPI HGDIOBJ GetStockObject(int index);
KVAPI BOOL DeleteObject(HGDIOBJ obj);  // fails for an object selected into a DC
KVAPI int GetObject(HGDIOBJ obj, int size, void* buffer);
KVAPI BOOL UnrealizeObject(HGDIOBJ obj);

KVAPI COLORREF SetTextColor(HDC hdc, COLORREF color);
KVAPI COLORREF GetTextColor(HDC hdc);
KVAPI COLORREF SetBkColor(HDC hdc, COLORREF color);
KVAPI COLORREF GetBkColor(HDC hdc);
KVAPI int SetBkMode(HDC hdc, int mode);
KVAPI int GetBkMode(HDC hdc);
KVAPI int SetROP2(HDC hdc, int mode);
KVAPI int GetROP2(HDC hdc);
KVAPI int SetStretchBltMode(HDC hdc, int mode);
KVAPI int GetStretchBltMode(HDC hdc);
KVAPI int SetPolyFillMode(HDC hdc, int mode);
KVAPI int GetPolyFillMode(HDC hdc);
KVAPI UINT SetTextAlign(HDC hdc, UINT align);
KVAPI UINT GetTextAlign(HDC hdc);
KVAPI DWORD SetBrushOrg(HDC hdc, int x, int y);  // the old origin as MAKELONG(x, y)
KVAPI BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
KVAPI DWORD GetBrushOrg(HDC hdc);
KVAPI BOOL GetBrushOrgEx(HDC hdc, POINT* org);

// ---------------------------------------------------------------------------------------------
// Mapping modes. The Win16 forms return the old value packed as MAKELONG(x, y).

KVAPI int SetMapMode(HDC hdc, int mode);
KVAPI int GetMapMode(HDC hdc);
// Each half keeps 16 bits: an old origin of (3, -2) returns 0xFFFE0003, so callers must
// sign-extend the halves. A result of 0 means either failure or (0, 0); the Ex form tells them
// apart.
KVAPI DWORD SetWindowOrg(HDC hdc, int x, int y);
KVAPI DWORD GetWindowOrg(HDC hdc);
KVAPI DWORD SetWindowExt(HDC hdc, int x, int y);
KVAPI DWORD GetWindowExt(HDC hdc);
KVAPI DWORD SetViewportOrg(HDC hdc, int x, int y);
KVAPI DWORD GetViewportOrg(HDC hdc);
KVAPI DWORD SetViewportExt(HDC hdc, int x, int y);
KVAPI DWORD GetViewportExt(HDC hdc);
KVAPI DWORD OffsetWindowOrg(HDC hdc, int dx, int dy);
KVAPI DWORD OffsetViewportOrg(HDC hdc, int dx, int dy);
KVAPI BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
KVAPI BOOL GetWindowOrgEx(HDC hdc, POINT* org);
// Outside MM_ISOTROPIC and MM_ANISOTROPIC this changes nothing yet returns TRUE. In those two
// modes a zero in either extent returns FALSE. The old extent is stored before either check.
KVAPI BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
KVAPI BOOL GetWindowExtEx(HDC hdc, SIZE* ext);
KVAPI BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
KVAPI BOOL GetViewportOrgEx(HDC hdc, POINT* org);
// In MM_ISOTROPIC set the window extent first, because each change may shrink the viewport. With a
// 1 x 1 window, 200 x 50 is cut to 50 x 50 at once; with a 400 x 100 window it stays whole.
KVAPI BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
KVAPI BOOL GetViewportExtEx(HDC hdc, SIZE* ext);
// The sum saturates, so a huge offset stops at the coordinate limit instead of wrapping to the
// other side.
KVAPI BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old);
KVAPI BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old);
// Converts in place. A count of 0 succeeds even with null points; a negative count fails.
KVAPI BOOL DPtoLP(HDC hdc, POINT* points, int count);
KVAPI BOOL LPtoDP(HDC hdc, POINT* points, int count);

// ---------------------------------------------------------------------------------------------
// Clipping. SelectClipRgn takes device coordinates; the others take logical ones.

KVAPI int SelectClipRgn(HDC hdc, HRGN rgn);  // a copy is selected; 0 removes the clip
// Can only narrow the clip. To widen it again, select region 0 or restore a saved DC.
KVAPI int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
KVAPI int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
KVAPI int OffsetClipRgn(HDC hdc, int dx, int dy);
KVAPI int GetClipBox(HDC hdc, RECT* rect);
KVAPI BOOL PtVisible(HDC hdc, int x, int y);
KVAPI BOOL RectVisible(HDC hdc, const RECT* rect);

// ---------------------------------------------------------------------------------------------
// Pens, brushes, lines and shapes

KVAPI HPEN CreatePen(int style, int width, COLORREF color);
KVAPI HPEN CreatePenIndirect(const LOGPEN* pen);
KVAPI HBRUSH CreateSolidBrush(COLORREF color);
KVAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color);
KVAPI HBRUSH CreatePatternBrush(HBITMAP bitmap);  // copies the bitmap's top-left 8 x 8 pixels
KVAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

KVAPI DWORD MoveTo(HDC hdc, int x, int y);  // the old position as MAKELONG(x, y)
KVAPI BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
KVAPI DWORD GetCurrentPosition(HDC hdc);
KVAPI BOOL GetCurrentPositionEx(HDC hdc, POINT* pos);
// With a one-pixel pen, (0, 0) to (3, 0) sets x = 0, 1 and 2, so joined lines don't draw their
// shared point twice.
KVAPI BOOL LineTo(HDC hdc, int x, int y);  // leaves out the last pixel
// Neither uses nor moves the current position, and fails for fewer than two points.
KVAPI BOOL Polyline(HDC hdc, const POINT* points, int count);
KVAPI BOOL Polygon(HDC hdc, const POINT* points, int count);
KVAPI BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
KVAPI BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
KVAPI BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
KVAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
KVAPI COLORREF GetPixel(HDC hdc, int x, int y);

KVAPI int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
KVAPI int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
KVAPI void InvertRect(HDC hdc, const RECT* rect);
// Drawn by XOR, so a second call with the same rectangle erases it; calls must be paired.
KVAPI void DrawFocusRect(HDC hdc, const RECT* rect);

// ---------------------------------------------------------------------------------------------
// Raster operations

KVAPI BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
KVAPI BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
KVAPI BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                      int srcHeight, DWORD rop);

// ---------------------------------------------------------------------------------------------
// Bitmaps and device-independent bitmaps

KVAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
KVAPI HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// Pass a screen or window DC for a colour bitmap: a fresh memory DC is compatible with its own
// monochrome one.
KVAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// The result is a device-dependent bitmap, not a DIB; bits and info matter only when CBM_INIT is
// given.
KVAPI HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                             const BITMAPINFO* info, UINT usage);
KVAPI LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
KVAPI LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
KVAPI int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage);
KVAPI int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                    UINT usage);
KVAPI int SetDIBitsToDevice(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, UINT startScan,
                            UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
KVAPI int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                        const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// ---------------------------------------------------------------------------------------------
// Palettes

KVAPI HPALETTE CreatePalette(const LOGPALETTE* palette);
KVAPI HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// Selecting a palette doesn't map its colours to the device; this call does, and must follow
// SelectPalette before drawing.
KVAPI UINT RealizePalette(HDC hdc);
KVAPI UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
KVAPI UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
KVAPI BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
KVAPI BOOL ResizePalette(HPALETTE palette, UINT count);
KVAPI UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);
KVAPI UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
KVAPI COLORREF GetNearestColor(HDC hdc, COLORREF color);

// ---------------------------------------------------------------------------------------------
// Fonts and text. Strings are in the ANSI code page (Windows-1252).

KVAPI HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCSTR faceName);
KVAPI HFONT CreateFontIndirect(const LOGFONT* font);
KVAPI BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
// dx gives each character's advance to the next in place of the font's own; null uses the font's
// widths.
KVAPI BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx);
KVAPI int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);  // count -1: up to the NUL
KVAPI DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);                    // MAKELONG(cx, cy)
KVAPI BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size);
KVAPI BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
KVAPI int GetTextFace(HDC hdc, int count, LPSTR faceName);

// ---------------------------------------------------------------------------------------------
// Regions

KVAPI HRGN CreateRectRgn(int left, int top, int right, int bottom);
KVAPI HRGN CreateRectRgnIndirect(const RECT* rect);
KVAPI HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// dst must already be a valid region, whose old contents are replaced; it may also be one of the
// sources.
KVAPI int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
KVAPI BOOL EqualRgn(HRGN a, HRGN b);
KVAPI int OffsetRgn(HRGN rgn, int dx, int dy);
KVAPI int GetRgnBox(HRGN rgn, RECT* rect);
KVAPI BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
KVAPI BOOL PtInRegion(HRGN rgn, int x, int y);
KVAPI BOOL RectInRegion(HRGN rgn, const RECT* rect);
KVAPI BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
KVAPI BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);
KVAPI BOOL InvertRgn(HDC hdc, HRGN rgn);
KVAPI BOOL PaintRgn(HDC hdc, HRGN rgn);

// ---------------------------------------------------------------------------------------------
// Rectangles. Right and bottom edges are exclusive.

KVAPI BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
KVAPI BOOL SetRectEmpty(RECT* rect);
KVAPI BOOL CopyRect(RECT* dst, const RECT* src);
KVAPI BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
KVAPI BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);  // an empty rectangle adds nothing
// Cuts only when b spans a completely in one direction. From (0, 0, 10, 10), removing (6, 0, 12,
// 10) leaves (0, 0, 6, 10), but removing (6, 6, 12, 12) leaves it whole, as the rest isn't a
// rectangle.
KVAPI BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
KVAPI BOOL PtInRect(const RECT* rect, POINT pt);
KVAPI BOOL OffsetRect(RECT* rect, int dx, int dy);
// Moves every side, so the width grows by 2 * dx; negative values shrink.
KVAPI BOOL InflateRect(RECT* rect, int dx, int dy);
KVAPI BOOL IsRectEmpty(const RECT* rect);
KVAPI BOOL EqualRect(const RECT* a, const RECT* b);
