// One page of 52 labels, per-label scratch file round trips included, against
// encoding the identical finished sheet as PNG alone. The page should cost at
// most twice the bare sheet encoding.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "app/form.hpp"
#include "app/sheet_run.hpp"
#include "writer/imaging/codecs.hpp"

namespace {

namespace fs = std::filesystem;

// The form of a batch run: fixed values, no window.
class FixedForm : public labrivo::Form {
 public:
  std::string top_text() const override { return "Herbarium Hamburgense"; }
  std::string bottom_text() const override { return "Flora of Madagascar"; }
  std::string letter_code() const override { return "HBG"; }
  std::string number() const override { return "000001"; }
  std::string page_count() const override { return "1"; }
  void set_number(const std::string&) override {}
  void set_run_progress(int) override {}
  void set_page_progress(int) override {}
  void process_events() override {}
};

double seconds_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PageAgainstBareSheetEncoding(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "labrivo-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path folder = pattern;
  FixedForm form;
  labrivo::SheetRun run(form, folder);
  double page_seconds = 0, encoding_seconds = 0;
  for (auto _ : state) {
    run.n = 0;
    const double page = seconds_of([&] { run.generate_work(); });
    const zebrant::Image sheet = zebrant::read_png((folder / "HBG000001-000052 barcodes.png").string());
    const double encoding =
        seconds_of([&] { zebrant::save_image(sheet, (folder / "bare sheet.png").string(), "PNG", 300); });
    state.SetIterationTime(page);
    page_seconds += page;
    encoding_seconds += encoding;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["page_ms"] = page_seconds / iterations * 1000;
  state.counters["sheet_png_ms"] = encoding_seconds / iterations * 1000;
  state.counters["ratio"] = page_seconds / encoding_seconds;
  fs::remove_all(folder);
}
BENCHMARK(BM_PageAgainstBareSheetEncoding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
