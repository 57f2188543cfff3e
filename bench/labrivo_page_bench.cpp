// One page of 52 labels, per-label scratch file round trips included, against
// encoding the identical finished sheet as PNG alone (the page should cost at
// most twice the bare sheet encoding); and whole runs of 1, 4 and 16 pages
// with their resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/form.hpp"
#include "app/sheet_run.hpp"
#include "support/scratch_folder.hpp"
#include "writer/imaging/codecs.hpp"

namespace {

namespace fs = std::filesystem;

// The process's resident memory now, from /proc (0 where there is none).
std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The form of a batch run: fixed values, no window. It samples the resident
// memory whenever the run lets events through, after every label.
class FixedForm : public labrivo::Form {
 public:
  explicit FixedForm(int pages = 1, bool verify = true) : pages_(pages), verify_(verify) {}
  std::string top_text() const override { return "Herbarium Hamburgense"; }
  std::string bottom_text() const override { return "Flora of Madagascar"; }
  std::string letter_code() const override { return "HBG"; }
  std::string number() const override { return "000001"; }
  std::string page_count() const override { return std::to_string(pages_); }
  void set_number(const std::string&) override {}
  void set_run_progress(int) override {}
  void set_page_progress(int) override {}
  void process_events() override { peak_resident_bytes = std::max(peak_resident_bytes, resident_bytes()); }
  bool verify_labels() const override { return verify_; }

  std::size_t peak_resident_bytes = 0;

 private:
  int pages_;
  bool verify_;
};

// The processor time the process spends, which other work on a shared
// machine disturbs less than the time on the clock.
double processor_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double seconds_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument 1: every label is read back before the sheet is saved, as Labrivo
// does by default; 0: without that verification.
void BM_PageAgainstBareSheetEncoding(benchmark::State& state) {
  const zebrant::testing::ScratchFolder scratch("labrivo-bench");
  const fs::path& folder = scratch.path();
  FixedForm form(1, state.range(0) != 0);
  labrivo::SheetRun run(form, folder);
  double page_seconds = 0, encoding_seconds = 0, page_processor_seconds = 0;
  for (auto _ : state) {
    run.n = 0;
    const double processor_before = processor_seconds();
    const double page = seconds_of([&] { run.generate_work(); });
    page_processor_seconds += processor_seconds() - processor_before;
    const zebrant::Image sheet = zebrant::read_png((folder / "HBG000001-000052 barcodes.png").string());
    const double encoding =
        seconds_of([&] { zebrant::save_image(sheet, (folder / "bare sheet.png").string(), "PNG", 300); });
    state.SetIterationTime(page);
    page_seconds += page;
    encoding_seconds += encoding;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["page_ms"] = page_seconds / iterations * 1000;
  state.counters["page_cpu_ms"] = page_processor_seconds / iterations * 1000;
  state.counters["sheet_png_ms"] = encoding_seconds / iterations * 1000;
  state.counters["ratio"] = page_seconds / encoding_seconds;
}
BENCHMARK(BM_PageAgainstBareSheetEncoding)
    ->ArgName("verified")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A whole run of 1, 4 and 16 pages. Each sheet is freed once it is saved, so the
// resident memory during a run must not grow with the number of pages: the
// peak while making 16 pages stays that of one page.
void BM_RunOfPages(benchmark::State& state) {
  const auto pages = static_cast<int>(state.range(0));
  const zebrant::testing::ScratchFolder scratch("labrivo-bench");
  const fs::path& folder = scratch.path();
  FixedForm form(pages);
  const std::size_t before = resident_bytes();
  double seconds = 0;
  for (auto _ : state) {
    labrivo::SheetRun run(form, folder);
    seconds += seconds_of([&] {
      if (!run.generate()) state.SkipWithError("the run stopped");
    });
  }
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["pages"] = pages;
  state.counters["ms_per_page"] = seconds * 1000 / (pages * static_cast<double>(state.iterations()));
  state.counters["rss_before_MiB"] = static_cast<double>(before) / kMiB;
  state.counters["rss_peak_MiB"] = static_cast<double>(form.peak_resident_bytes) / kMiB;
  state.counters["rss_growth_MiB"] =
      (static_cast<double>(form.peak_resident_bytes) - static_cast<double>(before)) / kMiB;
}
BENCHMARK(BM_RunOfPages)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
