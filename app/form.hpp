// The form that a generation run reads and updates. The window, the batch mode
// and the tests each implement it, so the engine runs without any widget.
#pragma once

#include <string>

#include "app/start_choice.hpp"

namespace labrivo {

class Form {
 public:
  virtual ~Form() = default;

  // The five fields' current texts (UTF-8), read afresh at every call.
  virtual std::string top_text() const = 0;     // topText: first header line
  virtual std::string bottom_text() const = 0;  // bottomText: second header line
  virtual std::string letter_code() const = 0;  // tcode: the herbarium's letter code
  virtual std::string number() const = 0;       // code: the next free label number
  virtual std::string page_count() const = 0;   // numToMake: pages of the next run

  // Writes the number field (through its field rule, as any write does).
  virtual void set_number(const std::string& number) = 0;

  // The two progress values, 0 to 100: `p` (whole run) and `progressbar` (page).
  virtual void set_run_progress(int percent) = 0;
  virtual void set_page_progress(int percent) = 0;

  // Lets pending window events run (repaints, input). A no-op without a window.
  virtual void process_events() = 0;

  // True once the user asked to stop (closed the window during a run); the run
  // then ends after the current label without saving the page being made.
  virtual bool stop_requested() const { return false; }

  // The cell (1 to 52, row by row from the top left) where the run's first
  // label goes on its first sheet; the cells before it stay empty.
  virtual int start_slot() const { return 1; }

  // Asked, with the folder locked, when the folder says the run's start number
  // is already issued. Without anyone to ask, the run starts at the next free one.
  virtual StartChoice choose_start(const StartConflict&) { return StartChoice::next_free; }
  // A remark about the run that is no failure (a caption printed smaller to
  // fit its labels). Ignored unless the form has somewhere to show it.
  virtual void notice(const std::string& /*message*/) {}

  // Whether every label is read back by the decoder before its sheet is saved.
  virtual bool verify_labels() const { return true; }
};

}  // namespace labrivo
