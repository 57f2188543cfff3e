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
  labrivo::NumbersDatabase database(labrivo::DatabaseSettings{conninfo, {}});
  const labrivo::RangeOwner owner{"bench", "bench-host", "/bench"};
  const labrivo::NumbersDatabase::FileNaming name{"B", " barcodes.png"};
  // A letter code holds 19230 pages of 52; then the next one is taken, each
  // new to the database so that repeated runs start from nothing.
  static long long pages = 0;
  constexpr long long kPagesPerCode = 999'999 / 52;
  for (auto _ : state) {
    const std::string code = "B" + std::to_string(::getpid()) + "-" + std::to_string(pages / kPagesPerCode);
    const auto reserved = database.reserve(code, 52, 1, owner, name);
    database.mark_saved(reserved.id);
    ++pages;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReserveAndMarkPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
