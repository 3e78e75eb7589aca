// The filter plug-in interface shared by the host (ZUNOT) and the plug-ins: the parameter record,
// its types, the selectors, the memory-handle convention and the entry point.
//
// The record keeps the published field order and widths; its pointers are native, so it is not
// the published 436-byte layout. Rectangles are stored top, left, bottom, right and points v, h.
#pragma once

#include <cstdint>

#include "platform/kernel/windef.h"

struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct Point {
  int16_t v;
  int16_t h;
};

struct RGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

struct FilterColor {
  uint8_t c[4];
};

typedef int32_t Fixed;  // 16.16
typedef uint8_t Boolean;
typedef uint32_t OSType;

struct PlugInMonitor {
  Fixed gamma;
  Fixed redX, redY;
  Fixed greenX, greenY;
  Fixed blueX, blueY;
  Fixed whiteX, whiteY;
  Fixed ambient;
};

// A plug-in memory handle: a pointer to a master block that holds the data block's pointer and
// the tag 'FOTO'. Both blocks are moveable, zero-initialised global memory, locked for life.
struct FOTOMASTER {
  void* data;
  uint32_t tag;
};
typedef FOTOMASTER* FOTOHANDLE;
#define FOTO_TAG 0x464F544Fu

typedef Boolean (*TestAbortProc)(void);
typedef void (*ProgressProc)(int32_t done, int32_t total);

struct FilterRecord {
  int32_t serialNumber;
  TestAbortProc abortProc;
  ProgressProc progressProc;
  FOTOHANDLE parameters;
  Point imageSize;
  int16_t planes;
  Rect filterRect;
  RGBColor background;
  RGBColor foreground;
  int32_t maxSpace;
  int32_t bufferSpace;
  Rect inRect;
  int16_t inLoPlane;
  int16_t inHiPlane;
  Rect outRect;
  int16_t outLoPlane;
  int16_t outHiPlane;
  void* inData;
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;
  Boolean isFloating;
  Boolean haveMask;
  Boolean autoMask;
  Rect maskRect;
  void* maskData;
  int32_t maskRowBytes;
  FilterColor backColor;
  FilterColor foreColor;
  OSType hostSig;
  void (*hostProc)(void);
  int16_t imageMode;
  Fixed imageHRes;
  Fixed imageVRes;
  Point floatCoord;
  Point wholeSize;
  PlugInMonitor monitor;
  void* platformData;  // points to a 16-bit word holding the host window's handle
  uint8_t reserved[249];
};
typedef FilterRecord* FilterRecordPtr;

// Selectors of ENTRYPOINT1.
#define filterSelectorAbout 0
#define filterSelectorParameters 1
#define filterSelectorPrepare 2
#define filterSelectorStart 3
#define filterSelectorContinue 4
#define filterSelectorFinish 5

#define plugInModeGrayScale 1
#define plugInModeRGBColor 3

// The one export of a plug-in: result 0 is success. The data value is the plug-in's own, kept by
// the host between calls (a FOTOHANDLE here, or 0).
typedef int16_t (*FilterEntryProc)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);
#define FILTER_ENTRY_NAME "ENTRYPOINT1"

// A rectangle the host still has to transfer: anything but top = bottom and left = right.
inline bool IsRectPending(const Rect& r) { return !(r.top == r.bottom && r.left == r.right); }
