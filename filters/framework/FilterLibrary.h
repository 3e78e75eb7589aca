// What a filter library tells the framework about itself: each library defines kFilterLibrary.
#pragma once

#include <cstdint>

class CPlugInFilter;

struct FilterLibrary {
  uint32_t parameterSize;              // the parameter block's size in bytes
  void (*writeDefaults)(void* block);  // the block's defaults; null: all zero
  CPlugInFilter* (*create)();          // a new filter object, or null
  bool aboutBox;                       // selector 0 shows the About box
};

extern const FilterLibrary kFilterLibrary;
