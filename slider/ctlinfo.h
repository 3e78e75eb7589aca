// The custom-control interface through which a dialog editor lists a control class, places it,
// edits its styles in the class's style dialog and writes its style flags into a resource script.
// The records keep their published byte layout.
#pragma once

#include "platform/kernel/windef.h"

#define CTLTYPES 12
#define CTLDESCR 22
#define CTLCLASS 20
#define CTLTITLE 94

#pragma pack(push, 1)

// One variant of the control that the editor offers (size in dialog units).
struct CTLTYPE {
  WORD wType;
  WORD wWidth;
  WORD wHeight;
  DWORD dwStyle;
  char szDescr[CTLDESCR];
};

// What the class's info entry hands to the editor (512 bytes).
struct CTLINFO {
  WORD wVersion;
  WORD wCtlTypes;
  char szClass[CTLCLASS];
  char szTitle[CTLTITLE];
  char szReserved[10];
  CTLTYPE Type[CTLTYPES];
};

// The control being edited, as the editor passes it to the style entry.
struct CTLSTYLE {
  WORD wX;
  WORD wY;
  WORD wCx;
  WORD wCy;
  WORD wId;
  DWORD dwStyle;
  char szClass[CTLCLASS];
  char szTitle[CTLTITLE];
};

#pragma pack(pop)

static_assert(sizeof(CTLTYPE) == 32);
static_assert(sizeof(CTLINFO) == 512);
static_assert(sizeof(CTLSTYLE) == 128);

typedef CTLINFO* LPCTLINFO;
typedef CTLSTYLE* LPCTLSTYLE;

// The editor's callbacks: text to id (MAKELONG(valid flag, id)) and id to text (the length).
typedef DWORD(CALLBACK* LPFNSTRTOID)(LPSTR);
typedef WORD(CALLBACK* LPFNIDTOSTR)(WORD, LPSTR, WORD);
