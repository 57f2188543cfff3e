// Feeds the input to Labrivo's settings file reader, as the bytes of
// "conf.ini", and to the form's field rules, as text decoded both from UTF-8
// and from raw UTF-16 (which may hold unpaired surrogates) as the window hands
// it over, in UTF-8. Checks what the
// program relies on: values without line ends that survive being written and
// read again, label numbers of six digits, and rules whose results keep their
// limits. Anything else aborts, which libFuzzer reports.
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/field_rules.hpp"
#include "app/settings.hpp"
#include "core/utf8.hpp"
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

std::size_t characters(const std::string& text) { return zebrant::utf8::decode(text).size(); }

// As the field rules count them: any character that Unicode gives a numeric value.
bool all_numeric(const std::string& text) {
  for (const char32_t c : zebrant::utf8::decode(text)) {
    if (u_getNumericValue(static_cast<UChar32>(c)) == U_NO_NUMERIC_VALUE) return false;
  }
  return true;
}

// The first `count` characters of the text as the rules see it: code points,
// bytes that are no valid UTF-8 as U+FFFD.
std::string first_characters(const std::string& text, std::size_t count) {
  return zebrant::utf8::encode(zebrant::utf8::decode(text).substr(0, count));
}

// The length of the text in UTF-16 units, as a line edit counts a cursor.
int utf16_length(const std::string& text) {
  int length = 0;
  for (const char32_t c : zebrant::utf8::decode(text)) length += c > 0xFFFF ? 2 : 1;
  return length;
}

void check_rules(const std::string& text) {
  const std::string letters = labrivo::val0(text);
  require(characters(letters) <= 6, "val0 left more than six characters");
  const std::string number = labrivo::val1(text);
  require(characters(number) <= 6 && all_numeric(number),
          "val1 left other than up to six numeric characters");
  if (characters(number) == 6)
    require(labrivo::val1(number) == number, "val1 changed its own six-digit result");
  for (const labrivo::FieldRule header : {labrivo::val2, labrivo::val3}) {
    const std::string line = header(text);
    require(characters(line) <= 50 && first_characters(text, characters(line)) == line,
            "a header rule did not keep the first 50 characters");
    require(header(line) == line, "a header rule changed its own result");
  }
  const std::string pages = labrivo::val4(text);
  require(characters(pages) <= 3 && all_numeric(pages),
          "val4 left other than up to three numeric characters");
  require(labrivo::val4(pages) == pages, "val4 changed its own result");
  (void)labrivo::count_line(pages);
  (void)labrivo::count_line(text);
  for (const labrivo::FieldRule rule :
       {labrivo::val0, labrivo::val1, labrivo::val2, labrivo::val3, labrivo::val4}) {
    const int length = utf16_length(rule(text));
    const int text_length = utf16_length(text);
    for (const int cursor : {0, text_length / 2, text_length}) {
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
    check_rules(*value);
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
  check_rules(bytes);
  std::string from_utf16;
  icu::UnicodeString(reinterpret_cast<const UChar*>(bytes.data()), static_cast<int32_t>(size / 2))
      .toUTF8String(from_utf16);
  check_rules(from_utf16);
  return 0;
}
