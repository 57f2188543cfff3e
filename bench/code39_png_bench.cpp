// Rendering and PNG-encoding Code 39 labels: the work Labrivo does for each
// of a page's 52 labels (labrivo_page_bench measures the page itself).
#include <benchmark/benchmark.h>

#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <memory>

#include "symbology/codex.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"

namespace {

using namespace zebrant;

// The symbol is built once, outside the loop, so only render() is timed. DoNotOptimize keeps the
// compiler from dropping the unused result.
void Code39Render(benchmark::State& state) {
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  for (auto _ : state) benchmark::DoNotOptimize(symbol.render());
}
BENCHMARK(Code39Render);

// Differs from Code39Render only in the write_text option, so the gap between the two is the cost
// of the text.
void Code39RenderWithoutText(benchmark::State& state) {
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  const WriterOptions no_text{{"write_text", false}};
  for (auto _ : state) benchmark::DoNotOptimize(symbol.render(no_text));
}
BENCHMARK(Code39RenderWithoutText);

// The time above Code39Render's is mostly that of PNG encoding. std::get throws if render()
// returns anything but an Image.
void Code39RenderAndEncodePng(benchmark::State& state) {
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  for (auto _ : state) {
    const Image image = std::get<Image>(symbol.render());
    benchmark::DoNotOptimize(encode_image(image, "PNG"));
  }
}
BENCHMARK(Code39RenderAndEncodePng);

}  // namespace

#endif  // ZEBRANT_HAS_IMAGING
