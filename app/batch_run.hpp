// `labrivo --pages N` and `labrivo --reprint FIRST-LAST`: runs without a window.
#pragma once

#include <atomic>
#include <ostream>

#include "app/command_line.hpp"

namespace labrivo {

// Runs `command` (batch or reprint mode) in the working directory with the
// values of its settings file, read as at the window's start. A batch run makes
// its pages and stores the next free number there; a reprint makes the labels
// again and stores nothing. Progress and errors go to `err`. Returns the exit
// status: 0 after a complete run, 1 after a failure or a refusal, or when
// `stop` ended the run early. With `pdf` a batch run also saves its true-size
// PDF, placed as "labrivo-print.ini" says; a calibration file that cannot be
// used refuses the run before anything is made. With `command.verify` every
// label is read back before its sheet is saved, and a batch run's closing line
// says how many were.
int run_batch(const Command& command, std::ostream& err, const std::atomic<bool>& stop);

}  // namespace labrivo
