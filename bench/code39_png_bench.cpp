// Rendering and PNG-encoding Code 39 labels, and encoding a full label sheet:
// the work Labrivo does 52 times and once per page.
#include <benchmark/benchmark.h>

#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <memory>

#include "symbology/codex.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"

namespace {

using namespace zebrant;

void Code39Render(benchmark::State& state) {
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  for (auto _ : state) benchmark::DoNotOptimize(symbol.render());
}
BENCHMARK(Code39Render);

void Code39RenderWithoutText(benchmark::State& state) {
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  const WriterOptions no_text{{"write_text", false}};
  for (auto _ : state) benchmark::DoNotOptimize(symbol.render(no_text));
}
BENCHMARK(Code39RenderWithoutText);

void Code39RenderAndEncodePng(benchmark::State& state) {
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  for (auto _ : state) {
    const Image image = std::get<Image>(symbol.render());
    benchmark::DoNotOptimize(encode_image(image, "PNG"));
  }
}
BENCHMARK(Code39RenderAndEncodePng);

// A 2750 x 2125 RGBA sheet with 52 labels pasted in 13 rows of 4.
void LabelSheetEncodePng(benchmark::State& state) {
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  const Image label = std::get<Image>(symbol.render());
  Image sheet(2750, 2125, PixelFormat::RGBA, "white");
  for (int row = 0; row < 13; ++row) {
    for (int column = 0; column < 4; ++column) {
      sheet.paste(label.crop(1, label.height() - 35, label.width() - 1, label.height() - 16), 50 + 650 * column,
                  185 + 150 * row);
      sheet.paste(label.crop(1, 1, label.width() - 1, 53), 60 + 650 * column, 130 + 150 * row);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(encode_image(sheet, "PNG"));
  state.counters["bytes"] = static_cast<double>(encode_image(sheet, "PNG").size());
}
BENCHMARK(LabelSheetEncodePng)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // ZEBRANT_HAS_IMAGING
