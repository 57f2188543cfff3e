// A form without a window for driving the engine in tests: plain field texts,
// and a record of the progress values it was given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/form.hpp"

namespace labrivo::testing {

class FakeForm : public Form {
 public:
  std::string top = "Herbarium Hamburgense";
  std::string bottom = "Flora of Madagascar";
  std::string letters = "HBG";
  std::string number_text = "000001";
  std::string pages = "1";

  std::vector<int> run_progress;
  std::vector<int> page_progress;
  int events_processed = 0;
  // Runs inside process_events, as a window's handlers would.
  std::function<void(FakeForm&)> on_events;
  bool stop = false;
  bool verify = true;
  int slot = 1;
  // The questions the run asked, and how they are answered.
  std::vector<StartConflict> questions;
  StartChoice answer = StartChoice::next_free;
  std::vector<std::string> notices;

  std::string top_text() const override { return top; }
  std::string bottom_text() const override { return bottom; }
  std::string letter_code() const override { return letters; }
  std::string number() const override { return number_text; }
  std::string page_count() const override { return pages; }
  void set_number(const std::string& number) override { number_text = number; }
  void set_run_progress(int percent) override { run_progress.push_back(percent); }
  void set_page_progress(int percent) override { page_progress.push_back(percent); }
  void process_events() override {
    ++events_processed;
    if (on_events) on_events(*this);
  }
  bool stop_requested() const override { return stop; }
  bool verify_labels() const override { return verify; }
  int start_slot() const override { return slot; }
  StartChoice choose_start(const StartConflict& question) override {
    questions.push_back(question);
    return answer;
  }
  void notice(const std::string& message) override { notices.push_back(message); }
};

}  // namespace labrivo::testing
