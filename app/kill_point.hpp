// A seam for crash tests: with LABRIVO_TEST_KILL_AT=POINT or POINT:COUNT in the
// environment, the process kills itself with SIGKILL the COUNT-th time (first
// by default) it reaches POINT. Points: "after-reservation" (database mode: a
// page's range reserved, the page not yet drawn), "mid-page" (half of a page's
// labels made), "after-ledger" (a page's ledger line written, its sheet not yet
// saved), "after-sheet" (the sheet saved, "conf.ini" not yet written, and in
// database mode its range not yet marked saved). Without the variable nothing
// happens.
#pragma once

#include <string_view>

namespace labrivo {

void reach_kill_point(std::string_view point);

}  // namespace labrivo
