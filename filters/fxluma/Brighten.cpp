/*
 * Translates a channel choice into three per-colour additions; colours not chosen, and unknown
 * channels, keep the struct's default of 0.
 */
#include "filters/fxluma/Brighten.h"

BrightenAdditions BrightenAdditionsFor(int amount, int channel) {
  BrightenAdditions a;
  switch (channel) {
    case 0:
      a.red = a.green = a.blue = amount;
      break;
    case 1:
      a.red = amount;
      break;
    case 2:
      a.green = amount;
      break;
    case 3:
      a.blue = amount;
      break;
    default:
      break;
  }
  return a;
}
