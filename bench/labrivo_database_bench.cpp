// What the numbers database adds to a page: reserving its 52 numbers in one
// transaction under the letter code's row lock, and marking the range saved
// once the sheet is written. Needs a server: LABRIVO_DATABASE names a database
// prepared with `labrivo --init-database` (bench/numbers_database.sh starts a
// private server, durable as a real one, and runs this against it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/numbers_database.hpp"

namespace {

void BM_ReserveAndMarkPage(benchmark::State& state) {
  const char* conninfo = std::getenv("LABRIVO_DATABASE");
  if (!conninfo) {
    state.SkipWithError("LABRIVO_DATABASE is not set: run bench/numbers_database.sh");
    return;
  }
  labrivo::NumbersDatabase database(conninfo);
  // A letter code of its own, so that repeated runs start from nothing.
  const std::string code = "B" + std::to_string(::getpid() % 100000);
  const labrivo::RangeOwner owner{"bench", "bench-host", "/bench"};
  const auto name = [](long long first, long long last) {
    return std::to_string(first) + "-" + std::to_string(last) + " barcodes.png";
  };
  long long pages = 0;
  for (auto _ : state) {
    const auto reserved = database.reserve(code, 52, 1, owner, name);
    database.mark_saved(reserved.id);
    if (++pages * 52 > 999'000) state.SkipWithError("out of numbers");
  }
  state.SetItemsProcessed(pages);
}
BENCHMARK(BM_ReserveAndMarkPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
