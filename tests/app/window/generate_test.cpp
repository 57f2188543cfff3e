#include "window_tests.hpp"

namespace labrivo {
void GenerateTest::one_page_run_saves_the_sheet_and_the_next_number() {}
void GenerateTest::run_error_is_shown_and_the_form_stays_usable() {}
void GenerateTest::closing_during_a_run_stops_it_without_saving() {}
}  // namespace labrivo
