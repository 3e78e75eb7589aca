// Helpers of the engine's audio test programs: a stream object's sample bytes and the engine's
// effect host for one test. Header only; it reads through the audio stream helpers
// (tests/streamhelp/audio_support.cpp), which a program that includes it compiles.
#pragma once

#include "engine/CMAudioEffectHost.h"
#include "engine/CMEngine.h"
#include "engine/CMStream.h"
#include "tests/streamhelp/audio_support.h"

namespace kv::enginetest {

// Every byte of the stream object's samples, read in one call.
inline kv::audiotest::Bytes StreamData(CMStream& stream) {
  PAVISTREAM p = nullptr;
  CString name;
  if (stream.GetAVIStream(&p, name) != CLIPERR_OK) return {};
  kv::audiotest::Bytes out = kv::audiotest::ReadAll(p);
  p->Release();
  return out;
}

// Puts an effect host of the current program directory into the engine for one test.
class ScopedEffectHost {
 public:
  ScopedEffectHost() { theEngine.m_pEffectHost = new CMAudioEffectHost(nullptr); }
  ~ScopedEffectHost() {
    delete theEngine.m_pEffectHost;
    theEngine.m_pEffectHost = nullptr;
  }
  ScopedEffectHost(const ScopedEffectHost&) = delete;
  ScopedEffectHost& operator=(const ScopedEffectHost&) = delete;
};

}  // namespace kv::enginetest
