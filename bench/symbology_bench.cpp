// Construct, build and SVG render of every symbology, one benchmark family each.
#include <benchmark/benchmark.h>

#include <string>

#include "symbology/registry.hpp"

namespace {

// Both pointers refer to string literals, so the copy each registered benchmark keeps stays valid
// after the registration loop ends.
struct Sample {
  const char* name;
  const char* code;
};

// One typical code per registry class.
constexpr Sample kSamples[] = {
    {"code39", "HERB000123"},
    {"pzn", "123456"},
    {"code128", "Hello, World! 0123456789"},
    {"gs1_128", "0112345678901231"},
    {"ean13", "400638133393"},
    {"jan", "490123456789"},
    {"ean8", "5512345"},
    {"ean14", "1234567890123"},
    {"upca", "03600029145"},
    {"isbn13", "978-3-16-148410-0"},
    {"isbn10", "0-306-40615-2"},
    {"issn", "0317-8471"},
    {"itf", "12345678"},
};

// The class is looked up once before the timed loop, so only construction from the code is
// measured.
void BM_Construct(benchmark::State& state, const Sample& sample) {
  const zebrant::BarcodeClass& barcode_class = zebrant::get_class(sample.name);
  for (auto _ : state) benchmark::DoNotOptimize(barcode_class(sample.code));
}

// One symbol serves every iteration, which keeps lookup and construction out of the time; the loop
// repeats build() on that same object.
void BM_Build(benchmark::State& state, const Sample& sample) {
  const auto symbol = zebrant::get(sample.name, sample.code);
  for (auto _ : state) benchmark::DoNotOptimize(symbol->build());
}

void BM_RenderSvg(benchmark::State& state, const Sample& sample) {
  const auto symbol = zebrant::get(sample.name, sample.code);
  for (auto _ : state) benchmark::DoNotOptimize(symbol->render());
}

// The bool exists only to run this lambda during static initialization, before main. It just
// stores names and functions; the registry is first consulted when a benchmark runs, so its own
// initialization order does not matter here. Each sample gives three names, such as
// "Construct/ean8", "Build/ean8" and "RenderSvg/ean8".
const bool kRegistered = [] {
  for (const Sample& sample : kSamples) {
    const std::string suffix = std::string("/") + sample.name;
    benchmark::RegisterBenchmark(("Construct" + suffix).c_str(), BM_Construct, sample);
    benchmark::RegisterBenchmark(("Build" + suffix).c_str(), BM_Build, sample);
    benchmark::RegisterBenchmark(("RenderSvg" + suffix).c_str(), BM_RenderSvg, sample);
  }
  return true;
}();

}  // namespace
