// Cues in whole and half seconds for the cue tests.
#pragma once

#include <string>

#include "engine/CMCue.h"

// A time in milliseconds.
inline CMTimeValue Ms(LONG ms) { return CMTimeValue(ms, 1000); }
inline CMTimeValue Sec(LONG s) { return Ms(s * 1000); }
inline LONG MsOf(const CMTimeValue& t) { return t / Ms(1); }

// "name a-b" in seconds (milliseconds where not whole).
inline std::string Describe(const CMCue& cue) {
  auto part = [](const CMTimeValue& t) {
    LONG ms = MsOf(t);
    return ms % 1000 ? std::to_string(ms) + "ms" : std::to_string(ms / 1000);
  };
  std::string name = static_cast<LPCSTR>(cue.GetName());
  return (name.empty() ? "" : name + " ") + part(cue.GetStart()) + "-" + part(cue.GetEnd());
}
