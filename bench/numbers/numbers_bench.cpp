// Speed of the hot fixed-point routines: product, quotient, roots and sine.
#include <benchmark/benchmark.h>

#include "lvarray2.h"
#include "lvnumber.h"
#include "lvvecmat.h"

namespace {

// Operands that vary so that the compiler cannot fold the loop.
struct Operands {
  lvNumber values[256];
  Operands() {
    // A fixed seed gives the same operands on every run, so timings can be compared.
    uint32_t seed = 7;
    for (lvNumber& v : values) {
      seed = seed * 1664525u + 1013904223u;
      // The shift leaves 28 bits and the added 1 excludes zero, so raw values lie in 1 to 2^28.
      // Division never meets a zero divisor, and the square root never a negative operand.
      v = lvNumber::FromRaw(static_cast<int32_t>(seed >> 4) + 1);
    }
  }
};
const Operands g_operands;

// Times op on neighbouring operands. Taking the callable as a template parameter lets the compiler
// inline it, and one-operand routines ignore the second value.
template <class Op>
void Run(benchmark::State& state, Op op) {
  unsigned k = 0;
  for (auto _ : state) {
    // The masks wrap the index, so k = 255 pairs values[255] with values[0].
    benchmark::DoNotOptimize(op(g_operands.values[k & 255], g_operands.values[(k + 1) & 255]));
    ++k;
  }
}

void BM_Multiply(benchmark::State& s) {
  Run(s, [](lvNumber a, lvNumber b) { return a * b; });
}
void BM_Divide(benchmark::State& s) {
  Run(s, [](lvNumber a, lvNumber b) { return a / b; });
}
void BM_Sqrt(benchmark::State& s) {
  Run(s, [](lvNumber a, lvNumber) { return lvSqrt(a); });
}
void BM_Sin(benchmark::State& s) {
  Run(s, [](lvNumber a, lvNumber) { return lvSin(a); });
}
void BM_IntSqrt64(benchmark::State& s) {
  Run(s, [](lvNumber a, lvNumber b) { return lvIntSqrt64(uint64_t(lvMulWide(a, b)) >> 1); });
}
void BM_Normalize(benchmark::State& s) {
  Run(s, [](lvNumber a, lvNumber b) {
    lvVector2 v(a, b);
    v.Normalize();
    return v.x;
  });
}
void BM_ArrayAppend(benchmark::State& state) {
  for (auto _ : state) {
    // Created afresh in each pass, so growth from empty and the release of the storage are both
    // timed.
    lvArray2<lvVector2> points;
    for (int k = 0; k < 1000; ++k)
      points.Append(lvVector2(lvNumber::FromInt(k), lvNumber::One));
    benchmark::DoNotOptimize(points.Data());
  }
}

BENCHMARK(BM_Multiply);
BENCHMARK(BM_Divide);
BENCHMARK(BM_Sqrt);
BENCHMARK(BM_Sin);
BENCHMARK(BM_IntSqrt64);
BENCHMARK(BM_Normalize);
BENCHMARK(BM_ArrayAppend);

}  // namespace
