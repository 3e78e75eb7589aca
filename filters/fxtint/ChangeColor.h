// The colour pairs of the change-colour filter, shared by its row pass and its dialog's preview.
#pragma once

#include "platform/kernel/windef.h"

struct ColorPairs {
  COLORREF original[3];
  COLORREF replacement[3];
};

// The new colour of the first pair whose original is c and that changes something; else c.
COLORREF ChangeColorLookup(const ColorPairs& pairs, COLORREF c);

// The 28 colours of each new-colour list, in list order.
extern const COLORREF kChangeColorChoices[28];
