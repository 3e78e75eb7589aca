/*
 * Maps a colour through three replacement pairs and holds the table of new colours on offer.
 */
#include "filters/fxtint/ChangeColor.h"

#include "platform/gdi/gdi.h"

COLORREF ChangeColorLookup(const ColorPairs& pairs, COLORREF c) {
  // Pairs that change nothing are passed over, so a later pair with the same original still
  // applies. The result is not looked up again, so two pairs can swap two colours.
  for (int i = 0; i < 3; ++i)
    if (pairs.original[i] == c && pairs.replacement[i] != pairs.original[i]) return pairs.replacement[i];
  return c;
}

const COLORREF kChangeColorChoices[28] = {
    RGB(0, 0, 0),     RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(128, 0, 0),
    RGB(255, 255, 0), RGB(128, 128, 0),   RGB(0, 255, 0),     RGB(0, 128, 0),     RGB(0, 255, 255),   RGB(0, 128, 128),
    RGB(0, 0, 255),   RGB(0, 0, 128),     RGB(255, 0, 255),   RGB(128, 0, 128),   RGB(255, 251, 240), RGB(128, 128, 64),
    RGB(0, 255, 128), RGB(0, 64, 64),     RGB(164, 200, 240), RGB(0, 128, 255),   RGB(160, 160, 164), RGB(0, 64, 128),
    RGB(255, 0, 128), RGB(64, 0, 128),    RGB(192, 220, 192), RGB(128, 64, 0),
};
