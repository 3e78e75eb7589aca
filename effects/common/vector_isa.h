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

namespace detail {
template <class F>
[[gnu::noinline]] void RunBase(F& f) {
  f();
}
template <class F>
KV_VECTOR_AVX2 [[gnu::noinline]] void RunAvx2(F& f) {
  f();
}
template <class F>
KV_VECTOR_AVX512 [[gnu::noinline]] void RunAvx512(F& f) {
  f();
}
}  // namespace detail

// f() compiled at every level and run at the active one. f is a lambda declared
// __attribute__((always_inline)) whose loops are inlined into it (always_inline too), so that
// they are compiled at each level.
template <class F>
void AtVectorIsa(F&& f) {
  switch (ActiveVectorIsa()) {
    case VectorIsa::kAvx512:
      return detail::RunAvx512(f);
    case VectorIsa::kAvx2:
      return detail::RunAvx2(f);
    default:
      return detail::RunBase(f);
  }
}

}  // namespace kv::effects
