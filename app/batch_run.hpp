// `labrivo --pages N`: a generation run without a window.
#pragma once

#include <atomic>
#include <ostream>

namespace labrivo {

// Makes `pages` pages in the working directory with the values of its settings
// file, read as at the window's start, and stores the next free number there.
// Progress and errors go to `err`. Returns the exit status: 0 after a complete
// run, 1 after a failure or when `stop` ended the run early. With `pdf` the
// run also saves its true-size PDF, placed as "labrivo-print.ini" says; a
// calibration file that cannot be used refuses the run before anything is made.
int run_batch(int pages, std::ostream& err, const std::atomic<bool>& stop, bool pdf = false);

}  // namespace labrivo
