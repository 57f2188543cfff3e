// `labrivo --pages N`: a generation run without a window.
#pragma once

#include <atomic>
#include <ostream>

namespace labrivo {

// Makes `pages` pages in the working directory with the values of its settings
// file, read as at the window's start, and stores the next free number there.
// Progress and errors go to `err`. With `verify`, every label is read back
// before its sheet is saved, and the closing line says how many were. Returns
// the exit status: 0 after a complete run, 1 after a failure or when `stop`
// ended the run early.
int run_batch(int pages, std::ostream& err, const std::atomic<bool>& stop, bool verify = true);

}  // namespace labrivo
