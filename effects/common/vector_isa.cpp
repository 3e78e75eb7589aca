/*
 * Detects the processor's widest vector level once and keeps, apart from it, one active level that
 * starts there and can be lowered or restored.
 */
#include "effects/common/vector_isa.h"

namespace kv::effects {
namespace {

VectorIsa detect() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  // All four features are required together because RunAvx512 is compiled with all of them
  // enabled.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512dq"))
    return VectorIsa::kAvx512;
  if (__builtin_cpu_supports("avx2")) return VectorIsa::kAvx2;
#endif
  return VectorIsa::kBase;
}

VectorIsa& active() {
  static VectorIsa isa = WidestVectorIsa();
  return isa;
}

}  // namespace

VectorIsa WidestVectorIsa() {
  static const VectorIsa widest = detect();
  return widest;
}

VectorIsa ActiveVectorIsa() { return active(); }

VectorIsa SetVectorIsa(VectorIsa wanted) {
  return active() = static_cast<int>(wanted) < static_cast<int>(WidestVectorIsa()) ? wanted : WidestVectorIsa();
}

}  // namespace kv::effects
