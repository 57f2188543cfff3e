// Writing many small files into one folder, each whole or not at all: one by
// one through write_file_atomically, and through one AtomicFileWriter, which
// keeps the folder open (as a batch's writing thread does). Each iteration
// writes 2,000 files of 2.3 KB (a barcode PNG's size) into a new, empty
// folder below TMPDIR (the system's temporary folder unless set), so that the
// disk is chosen by the caller: TMPDIR=/dev/shm measures the system's work
// alone. The processor time counts the system's time too.
#include <benchmark/benchmark.h>

#include <string>

#include "support/scratch_folder.hpp"
#include "writer/file_output.hpp"

namespace {

constexpr int kFiles = 2000;

template <typename WriteAll>
void write_files(benchmark::State& state, WriteAll&& write_all) {
  const zebrant::testing::ScratchFolder scratch("zebrant-files");
  const std::string bytes(2300, 'x');
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = scratch.file(std::to_string(round++));
    std::filesystem::create_directory(folder);
    state.ResumeTiming();
    write_all(folder, bytes);
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

std::string name_of(const std::string& folder, int i) { return folder + "/" + std::to_string(i) + ".png"; }

void BM_FilesOneByOne(benchmark::State& state) {
  write_files(state, [](const std::string& folder, const std::string& bytes) {
    for (int i = 0; i < kFiles; ++i) zebrant::write_file_atomically(name_of(folder, i), bytes);
  });
}
BENCHMARK(BM_FilesOneByOne)->Unit(benchmark::kMillisecond);

void BM_FilesThroughOneWriter(benchmark::State& state) {
  write_files(state, [](const std::string& folder, const std::string& bytes) {
    zebrant::AtomicFileWriter output;
    for (int i = 0; i < kFiles; ++i) output.write(name_of(folder, i), bytes);
  });
}
BENCHMARK(BM_FilesThroughOneWriter)->Unit(benchmark::kMillisecond);

}  // namespace
