// Zebrant against zint's C library, in one binary and one run, on the same
// codes at comparable settings: three linear ones (module 0.2 mm, bars 15 mm
// high, text under the bars), and QR Code and Data Matrix of an address and a
// code (no text, which zint does not print under them). Each iteration makes one finished barcode from the
// code, in memory:
//   SVG  zebrant: symbol construction + SVG document
//        zint:    encode + SVG document (zint 2.11 prints only to a file or to
//                 standard output, so standard output is pointed at a memory
//                 stream while zint runs)
//   PNG  zebrant: symbol construction + raster render with text + PNG encoding
//        zint:    encode + PNG encoding, the same way
// and once more with each library writing its own file (on /dev/shm where the
// system has it, so that both pay for making a file but not for a disk). For
// the matrices, the encoding alone is measured too (zebrant: symbol
// construction, which encodes; zint: encode), the floor under both outputs.
// After the runs it prints symbols per second for both and their ratio.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>
#include <zint.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"
#include "symbology/registry.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace {

namespace fs = std::filesystem;

// zint draws raster modules whole pixels wide: scale 1 gives 2 pixels, the
// nearest to zebrant's 0.2 mm at 300 dpi (2.36 pixels).
constexpr float kZintRasterScale = 1.0f;

struct Sample {
  const char* label;
  const char* registry_name;
  const char* code;
  zebrant::ConstructorOptions options;
  int zint_symbology;
  // Matrices: zint prints no text under them, so neither does zebrant here;
  // their raster modules are 6 dots (QR Code, 0.5 mm at 300 dpi, scale 3)
  // and 5 dots (Data Matrix, 0.4 mm: 4.7 dots, scale 2.5).
  bool matrix = false;
  float zint_raster_scale = kZintRasterScale;
};

// A 30-character address and a 12-character code.
constexpr const char* kUrl = "https://example.org/item/K0417";
constexpr const char* kCode = "KRT000417ABC";

const std::vector<Sample>& samples() {
  static const std::vector<Sample> kSamples = {
      {"Code39", "code39", "HERB000123", {{"add_checksum", false}}, BARCODE_CODE39},
      {"Code128", "code128", "ABC1234567", {}, BARCODE_CODE128},
      {"EAN13", "ean13", "590123412345", {}, BARCODE_EANX},
      {"QR-URL", "qr", kUrl, {}, BARCODE_QRCODE, true, 3.0f},
      {"QR-code", "qr", kCode, {}, BARCODE_QRCODE, true, 3.0f},
      {"DM-URL", "datamatrix", kUrl, {}, BARCODE_DATAMATRIX, true, 2.5f},
      {"DM-code", "datamatrix", kCode, {}, BARCODE_DATAMATRIX, true, 2.5f},
  };
  return kSamples;
}

// The writer options of a sample's render.
zebrant::WriterOptions writer_options(const Sample& sample) {
  if (sample.matrix) return {{"write_text", false}};
  return {};
}

// Bars 15 mm high: zint measures heights in modules of 0.2 mm.
constexpr float kZintHeight = 15.0f / 0.2f;

// A scratch folder for the files of both libraries, removed at exit; in
// memory where the system has it, so that both libraries pay for making the
// file and not for waiting on a disk.
const fs::path& scratch() {
  static const zebrant::testing::ScratchFolder folder("zebrant-peer", zebrant::testing::memory_folder());
  return folder.path();
}

std::unique_ptr<zebrant::Barcode> make_symbol(const Sample& sample,
                                              std::shared_ptr<zebrant::BaseWriter> writer) {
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

// zint's standard output pointed at a memory stream for the life of the object.
class StdoutToMemory {
 public:
  StdoutToMemory() : saved_(stdout), memory_(open_memstream(&buffer_, &size_)) {
    if (memory_ == nullptr) throw std::runtime_error("cannot open a memory stream");
    stdout = memory_;
  }
  ~StdoutToMemory() {
    stdout = saved_;
    std::fclose(memory_);
    std::free(buffer_);
  }
  // Starts the next document at the beginning of the buffer.
  void rewind() { std::rewind(memory_); }

 private:
  FILE* saved_;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  FILE* memory_;
};

// zint symbols made and printed, each to a file or, without `to_file`, to memory.
void zint_run(benchmark::State& state, const Sample& sample, const std::string& extension, float scale,
              bool to_file) {
  const std::string outfile = (scratch() / ("zint." + extension)).string();
  std::optional<StdoutToMemory> memory;
  if (!to_file) memory.emplace();
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = sample.zint_symbology;
    if (!sample.matrix) symbol->height = kZintHeight;
    symbol->scale = scale;
    // The name tells zint the format also when it prints to standard output.
    std::snprintf(symbol->outfile, sizeof symbol->outfile, "%s", outfile.c_str());
    if (memory) {
      symbol->output_options |= BARCODE_STDOUT;
      memory->rewind();
    }
    const auto* code = reinterpret_cast<const unsigned char*>(sample.code);
    const int error =
        ZBarcode_Encode(symbol, code, static_cast<int>(std::char_traits<char>::length(sample.code)));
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

void BM_EncodeZebrant(benchmark::State& state, const Sample& sample) {
  if (!available(state, sample)) return;
  for (auto _ : state) benchmark::DoNotOptimize(make_symbol(sample, nullptr));
  state.SetItemsProcessed(state.iterations());
}

void BM_EncodeZint(benchmark::State& state, const Sample& sample) {
  const auto* code = reinterpret_cast<const unsigned char*>(sample.code);
  const int length = static_cast<int>(std::char_traits<char>::length(sample.code));
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = sample.zint_symbology;
    const int error = ZBarcode_Encode(symbol, code, length);
    if (error >= ZINT_ERROR) {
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
    benchmark::DoNotOptimize(symbol->render(writer_options(sample)));
  }
  state.SetItemsProcessed(state.iterations());
}

// Symbol construction, render and the file the writer saves.
template <typename Writer>
void BM_ZebrantFile(benchmark::State& state, const Sample& sample) {
  if (!available(state, sample)) return;
  const std::string filename = (scratch() / "zebrant").string();
  for (auto _ : state) {
    auto symbol = make_symbol(sample, std::make_shared<Writer>());
    benchmark::DoNotOptimize(symbol->save(filename, writer_options(sample)));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SvgZint(benchmark::State& state, const Sample& sample) {
  zint_run(state, sample, "svg", 1.0f, false);
}
void BM_SvgZintFile(benchmark::State& state, const Sample& sample) {
  zint_run(state, sample, "svg", 1.0f, true);
}

#if ZEBRANT_HAS_IMAGING
void BM_PngZebrant(benchmark::State& state, const Sample& sample) {
  if (!available(state, sample)) return;
  std::ostringstream out;
  for (auto _ : state) {
    out.str({});
    auto symbol = make_symbol(sample, std::make_shared<zebrant::ImageWriter>());
    symbol->write(out, writer_options(sample));
  }
  state.SetItemsProcessed(state.iterations());
}
#endif

void BM_PngZint(benchmark::State& state, const Sample& sample) {
  zint_run(state, sample, "png", sample.zint_raster_scale, false);
}
void BM_PngZintFile(benchmark::State& state, const Sample& sample) {
  zint_run(state, sample, "png", sample.zint_raster_scale, true);
}

// Prints the usual table, then symbols per second side by side with the ratio.
class PeerReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved report stays plain text.
  PeerReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  // With repetitions the median of each benchmark counts, else its one run.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (run.error_occurred || rate == run.counters.end()) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = rate->second.value;
      } else if (run.run_type == Run::RT_Iteration) {
        rates_[run.run_name.str()] = rate->second.value;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %14s %14s %8s %8s\n", "symbols per second", "zebrant", "zint", "ratio", "target");
    for (const char* output : {"SVG", "PNG", "Encode"}) {
      for (const Sample& sample : samples()) {
        if (std::string(output) == "Encode") {
          const std::string stem = std::string(output) + "/" + sample.label + "/";
          line(stem + "zebrant", stem + "zint", std::string(output) + " " + sample.label, 0);
          continue;
        }
        const double target = std::string(output) == "SVG" && !sample.matrix ? 3.0 : 1.5;
        const std::string stem = std::string(output) + "/" + sample.label + "/";
        line(stem + "zebrant", stem + "zint", std::string(output) + " " + sample.label, target);
        line(stem + "zebrant_file", stem + "zint_file", "  as files", 0);
      }
    }
  }

 private:
  std::optional<double> rate(const std::string& name) const {
    if (const auto median = medians_.find(name); median != medians_.end()) return median->second;
    if (const auto single = rates_.find(name); single != rates_.end()) return single->second;
    return std::nullopt;
  }

  void line(const std::string& ours, const std::string& theirs, const std::string& caption,
            double target) const {
    const std::optional<double> a = rate(ours), b = rate(theirs);
    if (!a || !b) return;
    const double ratio = *a / *b;
    if (target > 0) {
      std::printf("%-22s %14.0f %14.0f %7.2fx %7.1fx %s\n", caption.c_str(), *a, *b, ratio, target,
                  ratio >= target ? "" : "MISSED");
    } else {
      std::printf("%-22s %14.0f %14.0f %7.2fx\n", caption.c_str(), *a, *b, ratio);
    }
  }

  std::map<std::string, double> rates_, medians_;
};

void register_benchmarks() {
  for (const Sample& sample : samples()) {
    const std::string svg = std::string("SVG/") + sample.label + "/";
    benchmark::RegisterBenchmark((svg + "zebrant").c_str(), BM_SvgZebrant, sample);
    benchmark::RegisterBenchmark((svg + "zint").c_str(), BM_SvgZint, sample);
    benchmark::RegisterBenchmark((svg + "zebrant_file").c_str(), BM_ZebrantFile<zebrant::SVGWriter>, sample);
    benchmark::RegisterBenchmark((svg + "zint_file").c_str(), BM_SvgZintFile, sample);
  }
  for (const Sample& sample : samples()) {
    const std::string png = std::string("PNG/") + sample.label + "/";
#if ZEBRANT_HAS_IMAGING
    benchmark::RegisterBenchmark((png + "zebrant").c_str(), BM_PngZebrant, sample);
#endif
    benchmark::RegisterBenchmark((png + "zint").c_str(), BM_PngZint, sample);
#if ZEBRANT_HAS_IMAGING
    benchmark::RegisterBenchmark((png + "zebrant_file").c_str(), BM_ZebrantFile<zebrant::ImageWriter>,
                                 sample);
#endif
    benchmark::RegisterBenchmark((png + "zint_file").c_str(), BM_PngZintFile, sample);
  }
  for (const Sample& sample : samples()) {
    if (!sample.matrix) continue;
    const std::string encode = std::string("Encode/") + sample.label + "/";
    benchmark::RegisterBenchmark((encode + "zebrant").c_str(), BM_EncodeZebrant, sample);
    benchmark::RegisterBenchmark((encode + "zint").c_str(), BM_EncodeZint, sample);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // glibc's allocator moves its limits for mapping and returning memory after
  // each large block freed, so one library's blocks would decide whether the
  // other's come from fresh pages on every iteration (measured: zint's PNG at
  // half speed after some runs of Zebrant). Fixed limits give both the same
  // steady state, blocks reused from the heap.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_benchmarks();
  PeerReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
