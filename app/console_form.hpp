// The form of a run without a window (`labrivo --pages N`): the values of the
// settings file, a fixed page count, and progress written as lines of text.
#pragma once

#include <atomic>
#include <ostream>

#include "app/form.hpp"
#include "app/settings.hpp"

namespace labrivo {

class ConsoleForm : public Form {
 public:
  // `stop` is raised from outside (a signal handler) to end the run after the
  // current label.
  // The first label goes into cell `start_slot` of the first sheet. `verify`:
  // read every label back before its sheet is saved.
  ConsoleForm(const Settings& settings, int pages, std::ostream& progress, const std::atomic<bool>& stop,
              int start_slot = 1, bool verify = true);

  std::string top_text() const override { return settings_.top_text; }
  std::string bottom_text() const override { return settings_.bottom_text; }
  std::string letter_code() const override { return settings_.letter_code; }
  std::string number() const override { return settings_.number; }
  std::string page_count() const override { return std::to_string(pages_); }
  // Like the window's number field, the write passes through the number rule.
  void set_number(const std::string& number) override;
  void set_run_progress(int) override {}
  // One line per finished page, with the number of labels on it.
  void set_page_progress(int percent) override;
  void process_events() override {}
  bool stop_requested() const override { return stop_; }
  int start_slot() const override { return start_slot_; }
  bool verify_labels() const override { return verify_; }
  // Starts at the next free number and says so.
  StartChoice choose_start(const StartConflict& question) override;
  // A reprint uses this letter code instead of the stored one.
  void set_letter_code(const std::string& letter_code) { settings_.letter_code = letter_code; }
  // A line on the progress stream.
  void notice(const std::string& message) override;

 private:
  Settings settings_;
  int pages_;
  int pages_done_ = 0;
  int labels_on_page_ = 0;
  std::string last_notice_;
  std::ostream& progress_;
  const std::atomic<bool>& stop_;
  int start_slot_;
  bool verify_;
};

}  // namespace labrivo
