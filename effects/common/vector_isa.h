// The vector instructions the sample loops are built for beyond those every x86-64 has: a hot
// loop is compiled once per level (KV_VECTOR_AVX2, KV_VECTOR_AVX512 on a function that inlines
// it) and run at the widest level the processor has. IEEE products and conversions give the same
// samples at every level; products are never fused (the modules are built with
// -ffp-contract=off and no level enables FMA on its own).
#pragma once

namespace kv::effects {

enum class VectorIsa { kBase, kAvx2, kAvx512 };

#if defined(__x86_64__)
#define KV_VECTOR_AVX2 [[gnu::target("avx2")]]
#define KV_VECTOR_AVX512 [[gnu::target("avx512f,avx512bw,avx512vl,avx512dq")]]
#else
#define KV_VECTOR_AVX2
#define KV_VECTOR_AVX512
#endif

// The level the loops run at: the widest the processor has, unless lowered.
VectorIsa ActiveVectorIsa();

// Lowers (or restores) the level, never above what the processor has; the level now in force.
VectorIsa SetVectorIsa(VectorIsa wanted);

// The widest level the processor has.
VectorIsa WidestVectorIsa();

// f.template operator()<kIsa>() at the active level.
template <class F>
void WithVectorIsa(F&& f) {
  switch (ActiveVectorIsa()) {
    case VectorIsa::kAvx512:
      return f.template operator()<VectorIsa::kAvx512>();
    case VectorIsa::kAvx2:
      return f.template operator()<VectorIsa::kAvx2>();
    default:
      return f.template operator()<VectorIsa::kBase>();
  }
}

}  // namespace kv::effects
