// SVG rendering of Code 128 and Code 39 codes of 10, 100, 1,000 and 10,000
// characters. The cost per character must stay flat: the fitted complexity is
// reported (O(N) expected), so quadratic string building would show at once.
#include <benchmark/benchmark.h>

#include <string>

#include "symbology/registry.hpp"

namespace {

// `length` characters cycling through `alphabet`.
std::string code_of(std::size_t length, const std::string& alphabet) {
  std::string code;
  code.reserve(length);
  for (std::size_t i = 0; i < length; ++i) code += alphabet[i % alphabet.size()];
  return code;
}

void render(benchmark::State& state, const char* name, const std::string& alphabet,
            const zebrant::ConstructorOptions& options) {
  const std::string code = code_of(static_cast<std::size_t>(state.range(0)), alphabet);
  for (auto _ : state) {
    auto symbol = zebrant::get(name, code, nullptr, options);
    benchmark::DoNotOptimize(symbol->render());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));  // characters per second
}

// Letters and digits in turn, so Code 128 switches between its code sets.
void BM_Code128Svg(benchmark::State& state) { render(state, "code128", "HERB0123456789ab", {}); }
void BM_Code39Svg(benchmark::State& state) {
  render(state, "code39", "HERB0123456789", {{"add_checksum", false}});
}

BENCHMARK(BM_Code128Svg)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_Code39Svg)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

}  // namespace
