// Zebrant against zint's C library, in one binary and one run, on the same three
// codes at comparable settings (module 0.2 mm, bars 15 mm high, text under the
// bars). Each iteration makes one finished barcode from the code:
//   SVG   zebrant: symbol construction + SVG document in memory
//   SVG   zebrant_file: the same, saved as a file (zint can only write files)
//   SVG   zint: encode + SVG file
//   PNG   zebrant: symbol construction + raster render with text + PNG file
//   PNG   zint: encode + PNG file
// After the runs it prints symbols per second for both and their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zint.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "symbology/registry.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace {

namespace fs = std::filesystem;

struct Sample {
  const char* label;
  const char* registry_name;
  const char* code;
  zebrant::ConstructorOptions options;
  int zint_symbology;
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> kSamples = {
      {"Code39", "code39", "HERB000123", {{"add_checksum", false}}, BARCODE_CODE39},
      {"Code128", "code128", "ABC1234567", {}, BARCODE_CODE128},
      {"EAN13", "ean13", "590123412345", {}, BARCODE_EANX},
  };
  return kSamples;
}

// Bars 15 mm high: zint measures heights in modules of 0.2 mm.
constexpr float kZintHeight = 15.0f / 0.2f;
// zint draws raster modules whole pixels wide: scale 1 gives 2 pixels, the
// nearest to zebrant's 0.2 mm at 300 dpi (2.36 pixels).
constexpr float kZintRasterScale = 1.0f;

// A scratch folder for the files of both libraries, removed at exit.
const fs::path& scratch() {
  static const struct Folder {
    fs::path path;
    Folder() {
      // In memory where the system has it, so that both libraries pay for
      // making the file and not for waiting on a disk.
      const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
      std::string pattern = (base / "zebrant-peer-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder");
      path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
  } folder;
  return folder.path;
}

std::unique_ptr<zebrant::Barcode> make_symbol(const Sample& sample, std::shared_ptr<zebrant::BaseWriter> writer) {
  return zebrant::get(sample.registry_name, sample.code, std::move(writer), sample.options);
}

// Skips the benchmark when this tree does not have the symbology yet.
bool available(benchmark::State& state, const Sample& sample) {
  try {
    zebrant::get_class(sample.registry_name);
    return true;
  } catch (const zebrant::BarcodeNotFoundError& error) {
    state.SkipWithError(error.what());
    return false;
  }
}

void zint_file(benchmark::State& state, const Sample& sample, const std::string& extension, float scale) {
  const std::string outfile = (scratch() / ("zint." + extension)).string();
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = sample.zint_symbology;
    symbol->height = kZintHeight;
    symbol->scale = scale;
    std::snprintf(symbol->outfile, sizeof symbol->outfile, "%s", outfile.c_str());
    const auto* code = reinterpret_cast<const unsigned char*>(sample.code);
    const int error = ZBarcode_Encode(symbol, code, static_cast<int>(std::char_traits<char>::length(sample.code)));
    const int print_error = error < ZINT_ERROR ? ZBarcode_Print(symbol, 0) : error;
    if (print_error >= ZINT_ERROR) {
      state.SkipWithError(symbol->errtxt);
      ZBarcode_Delete(symbol);
      break;
    }
    ZBarcode_Delete(symbol);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SvgZebrant(benchmark::State& state, const Sample& sample) {
  if (!available(state, sample)) return;
  for (auto _ : state) {
    auto symbol = make_symbol(sample, std::make_shared<zebrant::SVGWriter>());
    benchmark::DoNotOptimize(symbol->render());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SvgZebrantFile(benchmark::State& state, const Sample& sample) {
  if (!available(state, sample)) return;
  const std::string filename = (scratch() / "zebrant").string();
  for (auto _ : state) {
    auto symbol = make_symbol(sample, std::make_shared<zebrant::SVGWriter>());
    benchmark::DoNotOptimize(symbol->save(filename));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SvgZint(benchmark::State& state, const Sample& sample) { zint_file(state, sample, "svg", 1.0f); }

#if ZEBRANT_HAS_IMAGING
void BM_PngZebrant(benchmark::State& state, const Sample& sample) {
  if (!available(state, sample)) return;
  const std::string filename = (scratch() / "zebrant").string();
  for (auto _ : state) {
    auto symbol = make_symbol(sample, std::make_shared<zebrant::ImageWriter>());
    benchmark::DoNotOptimize(symbol->save(filename));
  }
  state.SetItemsProcessed(state.iterations());
}
#endif

void BM_PngZint(benchmark::State& state, const Sample& sample) {
  zint_file(state, sample, "png", kZintRasterScale);
}

// Prints the usual table, then symbols per second side by side with the ratio.
class PeerReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved report stays plain text.
  PeerReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end()) rates_[run.benchmark_name()] = rate->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %14s %14s %8s %8s\n", "symbols per second", "zebrant", "zint", "ratio", "target");
    for (const char* output : {"SVG", "PNG"}) {
      const double target = std::string(output) == "SVG" ? 3.0 : 1.0;
      for (const Sample& sample : samples()) {
        const std::string stem = std::string(output) + "/" + sample.label + "/";
        line(stem + "zebrant", stem + "zint", std::string(output) + " " + sample.label, target);
        if (std::string(output) == "SVG") line(stem + "zebrant_file", stem + "zint", "  as files", target);
      }
    }
  }

 private:
  void line(const std::string& ours, const std::string& theirs, const std::string& caption, double target) const {
    const auto a = rates_.find(ours), b = rates_.find(theirs);
    if (a == rates_.end() || b == rates_.end()) return;
    const double ratio = a->second / b->second;
    std::printf("%-22s %14.0f %14.0f %7.2fx %7.1fx %s\n", caption.c_str(), a->second, b->second, ratio, target,
                ratio >= target ? "" : "MISSED");
  }

  std::map<std::string, double> rates_;
};

void register_benchmarks() {
  for (const Sample& sample : samples()) {
    const std::string svg = std::string("SVG/") + sample.label + "/";
    benchmark::RegisterBenchmark((svg + "zebrant").c_str(), BM_SvgZebrant, sample);
    benchmark::RegisterBenchmark((svg + "zebrant_file").c_str(), BM_SvgZebrantFile, sample);
    benchmark::RegisterBenchmark((svg + "zint").c_str(), BM_SvgZint, sample);
  }
  for (const Sample& sample : samples()) {
    const std::string png = std::string("PNG/") + sample.label + "/";
#if ZEBRANT_HAS_IMAGING
    benchmark::RegisterBenchmark((png + "zebrant").c_str(), BM_PngZebrant, sample);
#endif
    benchmark::RegisterBenchmark((png + "zint").c_str(), BM_PngZint, sample);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_benchmarks();
  PeerReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
