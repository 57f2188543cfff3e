// Qt Test classes of the window's suite; window_test_main.cpp runs them all.
#pragma once

#include <QObject>

namespace labrivo {

// Qt Test logs through its own handler, installed when a test class starts;
// call this from initTestCase.
void silence_offscreen_size_warnings();

// Typing into the real widgets: field rules, cursor, count line, layout.
class FormTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { silence_offscreen_size_warnings(); }
  void window_is_titled_fixed_and_starts_from_the_settings();
  void widgets_sit_on_the_grid_of_the_layout();
  void letter_code_keeps_upper_case_letters_key_by_key();
  void seventh_letter_at_the_end_or_the_front();
  void header_lines_keep_fifty_characters();
  void number_field_shifts_its_six_digits();
  void number_field_applies_its_rule_to_program_writes();
  void page_count_updates_the_count_line();
  void settings_values_shown_unchanged_until_the_first_edit();
  void pasting_passes_through_the_rule();
  void rule_runs_once_per_write();
};

// Pressing Generate: a real run in a temporary working directory.
class GenerateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { silence_offscreen_size_warnings(); }
  void one_page_run_saves_the_sheet_and_the_next_number();
  void verification_is_on_by_default_and_can_be_turned_off();
  void run_error_is_shown_and_the_form_stays_usable();
  void a_letter_code_that_is_not_one_opens_marked_until_corrected();
  void closing_during_a_run_stops_it_without_saving();
  void printing_puts_the_last_run_on_paper_at_true_size();
};

// The window sharing its folder with batch runs and earlier runs: the lock,
// the start question, reprints and the start cell.
class SharedFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { silence_offscreen_size_warnings(); }
  void generate_is_refused_while_a_batch_run_holds_the_folder();
  void a_batch_run_is_refused_while_the_window_runs();
  void each_answer_to_the_start_question();
  void start_cell_and_reprint_button();
};

// The layout list and the live preview of the first page.
class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { silence_offscreen_size_warnings(); }
  void lists_the_built_ins_and_chooses_the_folders_layout();
  void preview_follows_the_fields_and_the_layout();
  void generate_makes_the_chosen_layouts_pages();
};

}  // namespace labrivo
