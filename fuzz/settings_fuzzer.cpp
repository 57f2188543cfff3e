// Feeds the input to Labrivo's settings file reader, as the bytes of
// "conf.ini", and to the form's field rules, as text decoded both from UTF-8
// and from raw UTF-16 (which may hold unpaired surrogates). Checks what the
// program relies on: values without line ends that survive being written and
// read again, label numbers of six digits, and rules whose results keep their
// limits. Anything else aborts, which libFuzzer reports.
#include <unicode/uchar.h>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/field_rules.hpp"
#include "app/settings.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "settings_fuzzer: %s\n", what.c_str());
  std::abort();
}

void require(bool condition, const std::string& what) {
  if (!condition) fail(what);
}

// The folder that holds "conf.ini".
const fs::path& folder() {
  static const zebrant::testing::ScratchFolder scratch("settings-fuzz", zebrant::testing::memory_folder());
  return scratch.path();
}

qsizetype characters(const QString& text) { return text.toUcs4().size(); }

// As the field rules count them: any character that Unicode gives a numeric value.
bool all_numeric(const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if (u_getNumericValue(static_cast<UChar32>(c)) == U_NO_NUMERIC_VALUE) return false;
  }
  return true;
}

// The text as the rules see it: code points, an unpaired surrogate as U+FFFD.
// (QString::fromUcs4 would drop a leading U+FEFF.)
QString as_code_points(const QString& text) {
  QString result;
  for (const char32_t c : text.toUcs4()) result.append(QChar::fromUcs4(c));
  return result;
}

void check_rules(const QString& text) {
  const QString letters = labrivo::val0(text);
  require(characters(letters) <= 6, "val0 left more than six characters");
  const QString number = labrivo::val1(text);
  require(characters(number) <= 6 && all_numeric(number),
          "val1 left other than up to six numeric characters");
  if (characters(number) == 6)
    require(labrivo::val1(number) == number, "val1 changed its own six-digit result");
  for (const labrivo::FieldRule header : {labrivo::val2, labrivo::val3}) {
    const QString line = header(text);
    // Compared with ==, for which an empty and a null text are alike (startsWith is not).
    require(characters(line) <= 50 && as_code_points(text).left(line.size()) == line,
            "a header rule did not keep the first 50 characters");
    require(header(line) == line, "a header rule changed its own result");
  }
  const QString pages = labrivo::val4(text);
  require(characters(pages) <= 3 && all_numeric(pages),
          "val4 left other than up to three numeric characters");
  require(labrivo::val4(pages) == pages, "val4 changed its own result");
  (void)labrivo::count_line(pages);
  (void)labrivo::count_line(text);
  for (const labrivo::FieldRule rule :
       {labrivo::val0, labrivo::val1, labrivo::val2, labrivo::val3, labrivo::val4}) {
    const qsizetype length = rule(text).size();
    for (const int cursor : {0, static_cast<int>(text.size() / 2), static_cast<int>(text.size())}) {
      const int after = labrivo::cursor_after(rule, text, cursor);
      require(after >= 0 && after <= length, "cursor_after left the text");
    }
  }
}

void check_number(const std::string& number_text) {
  for (const long long offset : {0LL, 1LL, 51LL, 999999LL, 1000000LL}) {
    std::string next;
    try {
      next = labrivo::increment_code(number_text, offset);
    } catch (const std::invalid_argument&) {
      return;  // not a whole number: the run refuses to start
    }
    require(next.size() == 6 && next.find_first_not_of("0123456789") == std::string::npos,
            "increment_code gave other than six digits: " + next);
  }
}

void check_settings_file(const std::string& bytes) {
  const fs::path file = folder() / labrivo::kSettingsFileName;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write conf.ini");
  }
  const labrivo::Settings settings = labrivo::initial_settings(labrivo::getDefaults(folder()));
  for (const std::string* value :
       {&settings.top_text, &settings.bottom_text, &settings.letter_code, &settings.number}) {
    require(value->find_first_of("\r\n") == std::string::npos, "a value kept a line end");
    check_rules(QString::fromStdString(*value));
  }
  check_number(settings.number);
  // What a run stores (the number always as six digits) is what the next start reads.
  labrivo::Settings stored = settings;
  try {
    stored.number = labrivo::increment_code(settings.number, 52);
  } catch (const std::invalid_argument&) {
    return;  // no run starts from this number, so nothing is stored
  }
  labrivo::write_settings(stored, folder());
  require(labrivo::initial_settings(labrivo::getDefaults(folder())) == stored,
          "settings read back differ from those written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_settings_file(bytes);
  check_rules(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  check_rules(
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), static_cast<qsizetype>(size / 2)));
  return 0;
}
