// The field rules of Labrivo's form, as pure functions from a field's text
// after an edit to the text it then shows. They work on Unicode characters.
#pragma once

#include <QString>

namespace labrivo {

QString val0(const QString& text);  // letter code: letters only, upper case, at most 6
QString val1(const QString& text);  // number: six digits (see field_rules.cpp)
QString val2(const QString& text);  // first header line: at most 50 characters
QString val3(const QString& text);  // second header line: at most 50 characters
QString val4(const QString& text);  // page count: numeric characters only, at most 3

using FieldRule = QString (*)(const QString&);

// Where the cursor belongs after `rule` rewrote `text`, so that it stays behind
// what the user just typed. `cursor` is its position in `text`, the result its
// position in `rule(text)`, both in UTF-16 units as a line edit counts them.
int cursor_after(FieldRule rule, const QString& text, int cursor);

// The count line for a page-count text: "   " + N * 52 + " barcodes will be
// generated", or "     0 barcodes will be generated" when it holds no whole number.
QString count_line(const QString& page_count);
// The count line shown at start, before any edit.
QString initial_count_line();

}  // namespace labrivo
