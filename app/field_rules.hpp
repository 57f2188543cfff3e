// The field rules of Labrivo's form, as pure functions from a field's text
// after an edit to the text it then shows. Texts are UTF-8; the rules work on
// Unicode characters (code points).
#pragma once

#include <string>
#include <string_view>

namespace labrivo {

std::string val0(std::string_view text);  // letter code: letters only, upper case, at most 6
std::string val1(std::string_view text);  // number: six digits (see field_rules.cpp)
std::string val2(std::string_view text);  // first header line: at most 50 characters
std::string val3(std::string_view text);  // second header line: at most 50 characters
std::string val4(std::string_view text);  // page count: numeric characters only, at most 3

using FieldRule = std::string (*)(std::string_view);

// Where the cursor belongs after `rule` rewrote `text`, so that it stays behind
// what the user just typed. `cursor` is its position in `text`, the result its
// position in `rule(text)`, both in UTF-16 units as a line edit counts them.
int cursor_after(FieldRule rule, std::string_view text, int cursor);

// The count line for a page-count text: "   " + N * 52 + " barcodes will be
// generated" (another layout's numbers a page instead of 52), or "     0
// barcodes will be generated" when it holds no whole number.
std::string count_line(std::string_view page_count, int labels_per_page = 52);
// The count line shown at start, before any edit.
std::string initial_count_line();

}  // namespace labrivo
