#include "app/page_preview.hpp"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "app/form.hpp"
#include "app/issued_numbers.hpp"
#include "app/label_composer.hpp"
#include "app/sheet_run.hpp"
#include "writer/image_files.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// A form that holds fixed values and asks nothing: one page, unverified.
class PreviewForm : public Form {
 public:
  PreviewForm(const Settings& values, int start_slot) : values_(values), start_slot_(start_slot) {}
  std::string top_text() const override { return values_.top_text; }
  std::string bottom_text() const override { return values_.bottom_text; }
  std::string letter_code() const override { return values_.letter_code; }
  std::string number() const override { return values_.number; }
  std::string page_count() const override { return "1"; }
  void set_number(const std::string&) override {}
  void set_run_progress(int) override {}
  void set_page_progress(int) override {}
  void process_events() override {}
  int start_slot() const override { return start_slot_; }
  bool verify_labels() const override { return false; }

 private:
  Settings values_;
  int start_slot_;
};

// A folder of its own for each preview, removed however the preview ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> count{0};
    path_ = fs::temp_directory_path() /
            ("labrivo-preview-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

zebrant::Image preview_page(const LabelLayout& layout, const Settings& values, int start_slot) {
  const ScratchFolder scratch;
  PreviewForm form(values, start_slot);
  SheetRun run(form, scratch.path());
  run.use_layout(layout);
  if (layout.name != kDefaultLayoutName) check_layout_for_run(layout, label_letter_code(values.letter_code));
  // One page outside a run: the run's own drawing, into the scratch folder.
  run.generate_work();
  return zebrant::read_png(run.saved_sheets().front().string());
}

}  // namespace labrivo
