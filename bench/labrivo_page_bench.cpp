// One page of 52 labels, per-label scratch file round trips included, against
// encoding the identical finished sheet as PNG with libpng and zlib alone (the
// whole page should cost no more than that bare encoding); and whole runs of
// 1, 4 and 16 pages with their resident memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/form.hpp"
#include "app/label_layout.hpp"
#include "app/page_memory.hpp"
#include "app/sheet_run.hpp"
#include "support/scratch_folder.hpp"
#include "writer/file_output.hpp"
#include "writer/imaging/codecs.hpp"

namespace {

namespace fs = std::filesystem;

// Pages are made here with the memory rules of Labrivo's own main.
const bool kMemoryAsInLabrivo = (labrivo::use_small_memory_pages(), true);

// The process's resident memory now, from /proc (0 where there is none).
std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The most memory the process has held resident since the last reset_peak(),
// as the system counts it (0 where it does not).
std::size_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // in kB
  }
  return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The form of a batch run: fixed values, no window.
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
  void process_events() override {}
  bool verify_labels() const override { return verify_; }

 private:
  int pages_;
  bool verify_;
};

// The sheet as libpng with zlib writes it at the settings that suit label
// sheets (every row Up-filtered, zlib's middle level), and the file written
// whole as the library writes its own: the yardstick for a page.
std::string libpng_zlib_png(const zebrant::Image& sheet) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.width()), static_cast<png_uint_32>(sheet.height()),
               8,
               sheet.format() == zebrant::PixelFormat::RGBA ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);
  png_set_compression_level(png, 6);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < sheet.height(); ++y) png_write_row(png, sheet.row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

double seconds_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time the process used, system time included (page faults are
// a good part of making a sheet). On a shared machine it varies far less than
// the time on the clock, and all the work here runs on one thread.
double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double cpu_seconds_of(const auto& work) {
  const double start = cpu_seconds();
  work();
  return cpu_seconds() - start;
}

// Argument 1: every label is read back before the sheet is saved, as Labrivo
// does by default; 0: without that verification.
void BM_PageAgainstBareSheetEncoding(benchmark::State& state) {
  const zebrant::testing::ScratchFolder scratch("labrivo-bench");
  const fs::path& folder = scratch.path();
  FixedForm form(1, state.range(0) != 0);
  labrivo::SheetRun run(form, folder);
  double page_seconds = 0, libpng_seconds = 0, ours_seconds = 0;
  std::size_t libpng_bytes = 0, ours_bytes = 0;
  for (auto _ : state) {
    run.n = 0;
    const double page = cpu_seconds_of([&] { run.generate_work(); });
    const std::string page_file = (folder / "HBG000001-000052 barcodes.png").string();
    const zebrant::Image sheet = zebrant::read_png(page_file);
    const std::string bare = (folder / "bare sheet.png").string();
    // The page, then the two encodings of its sheet, in turn, so that all
    // three meet the same load on the machine.
    libpng_seconds += cpu_seconds_of([&] { zebrant::write_file_atomically(bare, libpng_zlib_png(sheet)); });
    libpng_bytes = fs::file_size(bare);
    ours_seconds += cpu_seconds_of([&] { zebrant::save_image(sheet, bare, "PNG", 300); });
    ours_bytes = fs::file_size(page_file);
    state.SetIterationTime(page);
    page_seconds += page;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["page_ms"] = page_seconds / iterations * 1000;
  state.counters["libpng_zlib_ms"] = libpng_seconds / iterations * 1000;
  state.counters["encoder_ms"] = ours_seconds / iterations * 1000;
  state.counters["ratio"] = page_seconds / libpng_seconds;
  state.counters["libpng_zlib_kB"] = static_cast<double>(libpng_bytes) / 1000;
  state.counters["page_kB"] = static_cast<double>(ours_bytes) / 1000;
}
BENCHMARK(BM_PageAgainstBareSheetEncoding)
    ->ArgName("verified")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// What reading every label back adds to a page: each iteration makes the page
// without and with verification, in alternating order, so both meet the same
// load; the counters are the medians of the paired ratios and their spread.
void BM_VerificationCost(benchmark::State& state) {
  const zebrant::testing::ScratchFolder scratch("labrivo-bench");
  FixedForm plain_form(1, false), verified_form(1, true);
  labrivo::SheetRun plain(plain_form, scratch.path()), verified(verified_form, scratch.path());
  const auto page = [](labrivo::SheetRun& run) {
    run.n = 0;
    return cpu_seconds_of([&] { run.generate_work(); });
  };
  std::vector<double> ratios, plain_ms, verified_ms;
  bool verified_first = false;
  for (auto _ : state) {
    double without = 0, with = 0;
    if (verified_first) {
      with = page(verified);
      without = page(plain);
    } else {
      without = page(plain);
      with = page(verified);
    }
    verified_first = !verified_first;
    ratios.push_back(with / without);
    plain_ms.push_back(without * 1000);
    verified_ms.push_back(with * 1000);
  }
  // The value below which `share` of the values lie (nearest rank).
  const auto quantile = [](std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
  };
  state.counters["plain_ms"] = quantile(plain_ms, 0.5);
  state.counters["verified_ms"] = quantile(verified_ms, 0.5);
  state.counters["ratio_median"] = quantile(ratios, 0.5);
  state.counters["ratio_q1"] = quantile(ratios, 0.25);
  state.counters["ratio_q3"] = quantile(ratios, 0.75);
}
BENCHMARK(BM_VerificationCost)->Iterations(41)->Unit(benchmark::kMillisecond);

// The US Letter 30-up stock with QR Codes of the specimens' web addresses,
// two labels a number.
constexpr const char* kQrLayout =
    "paper=letter\ncolumns=3\nrows=10\nlabel_width_mm=66.7\nlabel_height_mm=25.4\nleft_mm=4.8\n"
    "top_mm=12.7\npitch_x_mm=69.85\npitch_y_mm=25.4\nsymbology=qr\n"
    "data=https://herbarium.example.org/specimen/{code}{number}\ncopies=2\n";

// The built-in layouts in their order, then the QR Code layout.
labrivo::LabelLayout bench_layout(std::size_t index) {
  const auto& names = labrivo::built_in_layout_names();
  if (index < names.size()) return *labrivo::built_in_layout(names[index]);
  return labrivo::parse_layout(kQrLayout, "qr-letter.ini");
}

// One verified page of each built-in layout (argument: its place in the list
// of built-ins; one more: the QR Code layout) against the bare libpng
// encoding of the same page image.
void BM_LayoutPageAgainstBareSheetEncoding(benchmark::State& state) {
  const labrivo::LabelLayout layout = bench_layout(static_cast<std::size_t>(state.range(0)));
  state.SetLabel(layout.name);
  const zebrant::testing::ScratchFolder scratch("labrivo-bench");
  const fs::path& folder = scratch.path();
  FixedForm form(1, true);
  labrivo::SheetRun run(form, folder);
  run.use_layout(layout);
  double page_seconds = 0, libpng_seconds = 0;
  for (auto _ : state) {
    run.n = 0;
    const double page = cpu_seconds_of([&] { run.generate_work(); });
    const int labels = static_cast<int>(run.n);
    const std::string page_file =
        (folder / ("HBG000001-" + labrivo::increment_code("000001", labels - 1) + " barcodes.png")).string();
    const zebrant::Image sheet = zebrant::read_png(page_file);
    const std::string bare = (folder / "bare sheet.png").string();
    libpng_seconds += cpu_seconds_of([&] { zebrant::write_file_atomically(bare, libpng_zlib_png(sheet)); });
    state.SetIterationTime(page);
    page_seconds += page;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["page_ms"] = page_seconds / iterations * 1000;
  state.counters["libpng_zlib_ms"] = libpng_seconds / iterations * 1000;
  state.counters["ratio"] = page_seconds / libpng_seconds;
}
BENCHMARK(BM_LayoutPageAgainstBareSheetEncoding)
    ->ArgName("layout")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// A whole run of 1, 4 and 16 pages, and of 1 and 8 letter-30 pages. Each page
// is freed once it is saved, so the resident memory during a run must not grow
// with the number of pages: the peak while making 16 pages stays that of one page.
void BM_RunOfPages(benchmark::State& state) {
  const auto pages = static_cast<int>(state.range(0));
  const std::string layout = labrivo::built_in_layout_names().at(static_cast<std::size_t>(state.range(1)));
  state.SetLabel(layout);
  const zebrant::testing::ScratchFolder scratch("labrivo-bench");
  const fs::path& folder = scratch.path();
  FixedForm form(pages);
  // Heap pages the benchmarks before this one left with the C library would
  // hide the run's own growth.
  malloc_trim(0);
  const std::size_t before = resident_bytes();
  reset_peak();
  double seconds = 0;
  for (auto _ : state) {
    labrivo::SheetRun run(form, folder);
    run.use_layout(*labrivo::built_in_layout(layout));
    seconds += seconds_of([&] {
      if (!run.generate()) state.SkipWithError("the run stopped");
    });
  }
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["pages"] = pages;
  state.counters["ms_per_page"] = seconds * 1000 / (pages * static_cast<double>(state.iterations()));
  state.counters["rss_before_MiB"] = static_cast<double>(before) / kMiB;
  const auto peak = static_cast<double>(peak_resident_bytes());
  state.counters["rss_peak_MiB"] = peak / kMiB;
  state.counters["rss_growth_MiB"] = (peak - static_cast<double>(before)) / kMiB;
}
BENCHMARK(BM_RunOfPages)
    ->ArgNames({"pages", "layout"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({16, 0})
    // US Letter pages, 24 MiB as RGB: the largest of the built-in layouts.
    ->Args({1, 1})
    ->Args({8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
