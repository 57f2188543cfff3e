/*
 * Stands in for a window during a run: it hands out values from its own copy of the settings and
 * turns page progress, notices and start conflicts into lines of text on one stream.
 */
#include "app/console_form.hpp"

#include "app/count_of.hpp"
#include "app/field_rules.hpp"

namespace labrivo {

// `progress` and `stop` are kept by reference and must outlive the form; the settings are copied,
// so the setters leave the caller's untouched.
ConsoleForm::ConsoleForm(const Settings& settings, int pages, std::ostream& progress,
                         const std::atomic<bool>& stop, int start_slot, bool verify)
    : settings_(settings),
      pages_(pages),
      progress_(progress),
      stop_(stop),
      start_slot_(start_slot),
      verify_(verify) {}

void ConsoleForm::set_number(const std::string& number) { settings_.number = val1(number); }

StartChoice ConsoleForm::choose_start(const StartConflict& question) {
  progress_ << "labrivo: " << question.reason << " Starting at " << question.letter_code << question.next_free
            << ", not " << question.letter_code << question.typed << "." << std::endl;
  return StartChoice::next_free;
}

void ConsoleForm::set_page_progress(int percent) {
  // Called once before every label, then with 100 when the page is complete.
  if (percent < 100) {
    // A page with 52 labels brings 52 calls below 100, so the count stands at 52 when the 100
    // arrives.
    ++labels_on_page_;
    return;
  }
  ++pages_done_;
  progress_ << "labrivo: page " << pages_done_ << " of " << pages_ << ": "
            << count_of(labels_on_page_, "label", "labels") << std::endl;
  labels_on_page_ = 0;
}

void ConsoleForm::notice(const std::string& message) {
  // Every page repeats the remark of the first.
  if (message == last_notice_) return;
  last_notice_ = message;
  progress_ << "labrivo: " << message << std::endl;
}

}  // namespace labrivo
