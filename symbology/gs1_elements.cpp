#include "symbology/gs1_elements.hpp"

#include <algorithm>
#include <array>

#include "core/digits.hpp"
#include "core/utf8.hpp"
#include "symbology/errors.hpp"
#include "symbology/numeric.hpp"

namespace zebrant {

namespace {

enum class Rest { none, digits, characters };

// What the fixed digits of a dated AI hold.
enum class Stamp {
  none,
  date,           // YYMMDD
  product_date,   // YYMMDD, DD 00 when only the month is meant (the product dates 11 to 17)
  date_and_time,  // YYMMDDHHMM
  date_and_hour,  // YYMMDDHH, then minutes, then seconds, as far as the data goes
  date_or_span,   // YYMMDD, or a first and a last date YYMMDDYYMMDD
};

// The format of an AI, or of a family of AIs sharing their first digits: a
// fixed number of digits (maybe ending in a check digit, or a date), then up
// to `rest_max` digits or characters, which may be left out when `rest_optional`.
struct AiFormat {
  std::string_view prefix;  // the AI's first digits
  int ai_length;            // digits of the whole AI
  int fixed = 0;
  bool check_digit = false;
  Stamp stamp = Stamp::none;
  Rest rest = Rest::none;
  int rest_max = 0;
  bool rest_optional = false;
  // The digits that each place of the AI after the prefix may hold (the
  // decimal point's place of 310n is 0 to 5, say); empty: any digit.
  std::array<std::string_view, 2> family{};
};

constexpr std::string_view kAnyDigit = "0123456789";
constexpr std::string_view kDecimals = "012345";  // the decimal point's place of 31nn to 36nn, 395n

constexpr AiFormat numeric(std::string_view prefix, int ai_length, int digits, bool check = false) {
  return {prefix, ai_length, digits, check};
}
constexpr AiFormat dated(std::string_view prefix, int ai_length, Stamp stamp, int digits = 6) {
  return {prefix, ai_length, digits, false, stamp};
}
constexpr AiFormat up_to(std::string_view prefix, int ai_length, int characters) {
  return {prefix, ai_length, 0, false, Stamp::none, Rest::characters, characters};
}
constexpr AiFormat digits_up_to(std::string_view prefix, int ai_length, int digits) {
  return {prefix, ai_length, 0, false, Stamp::none, Rest::digits, digits};
}
constexpr AiFormat then(AiFormat head, Rest rest, int rest_max) {
  head.rest = rest;
  head.rest_max = rest_max;
  return head;
}
constexpr AiFormat then_maybe(AiFormat head, Rest rest, int rest_max) {
  head = then(head, rest, rest_max);
  head.rest_optional = true;
  return head;
}
constexpr AiFormat in_family(AiFormat format, std::string_view place, std::string_view next = {}) {
  format.family = {place, next};
  return format;
}
// A measure 3xyn: six digits, its kind of measure x (and y) among `kinds`, the
// decimal point's place n among `places`.
constexpr AiFormat measure(std::string_view prefix, std::string_view kinds,
                           std::string_view places = kDecimals) {
  return in_family(numeric(prefix, 4, 6), kinds, places);
}

constexpr bool kCheck = true;

// The AIs in common use, as GS1 defines them for its element strings.
constexpr std::array kFormats = {
    numeric("00", 2, 18, kCheck),
    numeric("01", 2, 14, kCheck),
    numeric("02", 2, 14, kCheck),
    up_to("10", 2, 20),
    dated("11", 2, Stamp::product_date),
    dated("12", 2, Stamp::product_date),
    dated("13", 2, Stamp::product_date),
    dated("15", 2, Stamp::product_date),
    dated("16", 2, Stamp::product_date),
    dated("17", 2, Stamp::product_date),
    numeric("20", 2, 2),
    up_to("21", 2, 20),
    up_to("22", 2, 20),
    up_to("235", 3, 28),
    up_to("240", 3, 30),
    up_to("241", 3, 30),
    digits_up_to("242", 3, 6),
    up_to("243", 3, 20),
    up_to("250", 3, 30),
    up_to("251", 3, 30),
    then_maybe(numeric("253", 3, 13, kCheck), Rest::characters, 17),
    up_to("254", 3, 20),
    then_maybe(numeric("255", 3, 13, kCheck), Rest::digits, 12),
    digits_up_to("30", 2, 8),
    // 310n to 316n metric, 320n to 329n imperial, 330n to 337n logistic
    // metric, 340n to 349n logistic imperial, 350n to 357n areas and
    // troy ounces, 360n to 369n volumes
    measure("31", "0123456"),
    measure("32", kAnyDigit),
    measure("33", "01234567"),
    measure("34", kAnyDigit),
    measure("35", "01234567"),
    measure("36", kAnyDigit),
    digits_up_to("37", 2, 8),
    in_family(digits_up_to("390", 4, 15), kAnyDigit),
    in_family(then(numeric("391", 4, 3), Rest::digits, 15), kAnyDigit),
    in_family(digits_up_to("392", 4, 15), kAnyDigit),
    in_family(then(numeric("393", 4, 3), Rest::digits, 15), kAnyDigit),
    in_family(numeric("394", 4, 4), "0123"),
    in_family(numeric("395", 4, 6), kDecimals),
    up_to("400", 3, 30),
    up_to("401", 3, 30),
    numeric("402", 3, 17, kCheck),
    up_to("403", 3, 30),
    in_family(numeric("41", 3, 13, kCheck), "01234567"),  // 410 to 417
    up_to("420", 3, 20),
    then(numeric("421", 3, 3), Rest::characters, 9),
    numeric("422", 3, 3),
    then_maybe(numeric("423", 3, 3), Rest::digits, 12),
    numeric("424", 3, 3),
    then_maybe(numeric("425", 3, 3), Rest::digits, 12),
    numeric("426", 3, 3),
    up_to("427", 3, 3),
    numeric("7001", 4, 13),
    up_to("7002", 4, 30),
    dated("7003", 4, Stamp::date_and_time, 10),
    digits_up_to("7004", 4, 4),
    up_to("7005", 4, 12),
    dated("7006", 4, Stamp::date),
    then_maybe(dated("7007", 4, Stamp::date_or_span), Rest::digits, 6),
    up_to("7008", 4, 3),
    up_to("7009", 4, 10),
    up_to("7010", 4, 2),
    up_to("7020", 4, 20),
    up_to("7021", 4, 20),
    up_to("7022", 4, 20),
    up_to("7023", 4, 30),
    in_family(then(numeric("703", 4, 3), Rest::characters, 27), kAnyDigit),
    in_family(up_to("71", 3, 20), "0123456"),  // 710 to 716, national healthcare numbers
    numeric("8001", 4, 14),
    up_to("8002", 4, 20),
    then_maybe(numeric("8003", 4, 14, kCheck), Rest::characters, 16),
    up_to("8004", 4, 30),
    numeric("8005", 4, 6),
    numeric("8006", 4, 18, kCheck),
    up_to("8007", 4, 34),
    then_maybe(dated("8008", 4, Stamp::date_and_hour, 8), Rest::digits, 4),
    up_to("8010", 4, 30),
    digits_up_to("8011", 4, 12),
    up_to("8012", 4, 20),
    up_to("8013", 4, 25),
    numeric("8017", 4, 18, kCheck),
    numeric("8018", 4, 18, kCheck),
    digits_up_to("8019", 4, 10),
    up_to("8020", 4, 25),
    numeric("8026", 4, 18),
    up_to("8110", 4, 70),
    numeric("8111", 4, 4),
    up_to("8112", 4, 70),
    up_to("8200", 4, 70),
    up_to("90", 2, 30),
    up_to("91", 2, 90),
    up_to("92", 2, 90),
    up_to("93", 2, 90),
    up_to("94", 2, 90),
    up_to("95", 2, 90),
    up_to("96", 2, 90),
    up_to("97", 2, 90),
    up_to("98", 2, 90),
    up_to("99", 2, 90),
};

// The length of the AIs that begin with `first_two` digits, 0 for none: in
// GS1's system the first two digits fix an AI's length.
constexpr int ai_length_of(std::string_view first_two) {
  for (const AiFormat& format : kFormats) {
    if (format.prefix.substr(0, 2) == first_two) return format.ai_length;
  }
  return 0;
}

constexpr bool lengths_agree() {
  for (const AiFormat& format : kFormats) {
    if (ai_length_of(format.prefix.substr(0, 2)) != format.ai_length) return false;
    const std::size_t places = format.family[0].empty() ? 0 : format.family[1].empty() ? 1 : 2;
    if (format.prefix.size() + places != static_cast<std::size_t>(format.ai_length)) return false;
  }
  return true;
}
static_assert(lengths_agree(), "AIs that begin alike have one length, and a family names each of its places");

// The AIs whose data has a length fixed by their first two digits, so that
// no separator needs to follow them.
constexpr std::array<std::string_view, 22> kPredefinedLength = {
    "00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};

bool predefined_length(std::string_view ai) {
  return std::find(kPredefinedLength.begin(), kPredefinedLength.end(), ai.substr(0, 2)) !=
         kPredefinedLength.end();
}

// GS1's character set 82, the characters of alphanumeric data.
constexpr std::string_view kCharacterSet82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

std::string named(std::string_view ai) { return "GS1 AI (" + std::string(ai) + ")"; }

bool of_family(const AiFormat& format, std::string_view ai) {
  for (std::size_t place = 0; place < format.family.size(); ++place) {
    const std::size_t at = format.prefix.size() + place;
    if (!format.family[place].empty() && format.family[place].find(ai[at]) == std::string_view::npos)
      return false;
  }
  return true;
}

const AiFormat& format_of(std::string_view ai) {
  for (const AiFormat& format : kFormats) {
    if (static_cast<int>(ai.size()) == format.ai_length && ai.starts_with(format.prefix) &&
        of_family(format, ai)) {
      return format;
    }
  }
  throw BarcodeError(named(ai) + " is not known.");
}

void require_digits(std::string_view ai, std::string_view data) {
  const auto wrong = std::find_if(data.begin(), data.end(), [](char c) { return !is_ascii_digit(c); });
  if (wrong != data.end()) {
    throw IllegalCharacterError(named(ai) + " takes digits only, not '" + std::string(1, *wrong) + "'.");
  }
}

int two_digits(std::string_view digits, std::size_t at) {
  return (digits[at] - '0') * 10 + (digits[at + 1] - '0');
}

// YYMMDD as a day of the calendar. The year is 2000 + YY, as GS1's window of
// 49 years back and 50 ahead gives it until 2051, so every YY divisible by 4
// is a leap year.
bool valid_date(std::string_view yymmdd, bool day_00_allowed) {
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = two_digits(yymmdd, 0), month = two_digits(yymmdd, 2), day = two_digits(yymmdd, 4);
  if (month < 1 || month > 12) return false;
  if (day == 0) return day_00_allowed;
  if (month == 2 && day == 29) return year % 4 == 0;
  return day <= kDays[static_cast<std::size_t>(month - 1)];
}

// HH, then MM and SS as far as `time` goes.
bool valid_time(std::string_view time) {
  if (two_digits(time, 0) > 23) return false;
  for (std::size_t at = 2; at < time.size(); at += 2) {
    if (two_digits(time, at) > 59) return false;
  }
  return true;
}

void check_stamp(std::string_view ai, Stamp stamp, std::string_view digits) {
  const auto refuse = [&](std::string_view what, std::string_view form) {
    throw BarcodeError(named(ai) + " holds no " + std::string(what) + " of the form " + std::string(form) +
                       ": " + std::string(digits) + ".");
  };
  switch (stamp) {
    case Stamp::none:
      return;
    case Stamp::date:
    case Stamp::product_date:
      if (!valid_date(digits, stamp == Stamp::product_date)) refuse("date", "YYMMDD");
      return;
    case Stamp::date_and_time:
      if (!valid_date(digits, false) || !valid_time(digits.substr(6))) refuse("date and time", "YYMMDDHHMM");
      return;
    case Stamp::date_and_hour:
      if (digits.size() % 2 != 0) {
        throw BarcodeError(named(ai) + " takes 8, 10 or 12 digits, not " + std::to_string(digits.size()) +
                           ".");
      }
      if (!valid_date(digits, false) || !valid_time(digits.substr(6))) {
        refuse("date and time", "YYMMDDHH, YYMMDDHHMM or YYMMDDHHMMSS");
      }
      return;
    case Stamp::date_or_span:
      if (digits.size() != 6 && digits.size() != 12) {
        throw BarcodeError(named(ai) + " takes 6 or 12 digits, not " + std::to_string(digits.size()) + ".");
      }
      if (!valid_date(digits, false) || (digits.size() == 12 && !valid_date(digits.substr(6), false))) {
        refuse("date", "YYMMDD or YYMMDDYYMMDD");
      }
      return;
  }
}

void check(const Gs1Element& element) {
  const AiFormat& format = format_of(element.ai);
  const std::string_view data = element.data;
  const std::size_t fixed = static_cast<std::size_t>(format.fixed);
  const std::size_t longest = fixed + static_cast<std::size_t>(format.rest_max);
  const std::size_t shortest = format.rest == Rest::none || format.rest_optional ? fixed : fixed + 1;
  if (data.empty()) throw BarcodeError(named(element.ai) + " has no data.");
  if (data.size() < std::max<std::size_t>(shortest, 1) || data.size() > longest) {
    const std::string wanted = shortest == longest ? std::to_string(fixed)
                                                   : std::to_string(std::max<std::size_t>(shortest, 1)) +
                                                         " to " + std::to_string(longest);
    throw BarcodeError(named(element.ai) + " takes " + wanted + " characters, not " +
                       std::to_string(data.size()) + ".");
  }
  const std::string_view head = data.substr(0, fixed), rest = data.substr(fixed);
  require_digits(element.ai, head);
  if (format.rest == Rest::digits) require_digits(element.ai, rest);
  for (std::size_t at = 0; at < rest.size(); ++at) {
    if (kCharacterSet82.find(rest[at]) == std::string_view::npos) {
      const std::size_t length = std::max<std::size_t>(utf8::decode_at(rest, at).length, 1);
      throw IllegalCharacterError(named(element.ai) + " can not hold the character '" +
                                  std::string(rest.substr(at, length)) + "'.");
    }
  }
  if (format.check_digit) {
    const int expected = numeric::gs1_check_digit(head.substr(0, fixed - 1));
    if (head.back() - '0' != expected) {
      throw BarcodeError(named(element.ai) + " ends in the check digit " + std::string(1, head.back()) +
                         ", but " + std::to_string(expected) + " belongs there.");
    }
  }
  // A stamp's optional part (minutes, a last date) is digits that follow the fixed ones.
  check_stamp(element.ai, format.stamp, format.stamp == Stamp::none ? head : data);
}

// At most the first 20 bytes of `text`, not cutting a UTF-8 character.
std::string_view excerpt(std::string_view text) {
  std::size_t length = std::min<std::size_t>(text.size(), 20);
  while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  return text.substr(0, length);
}

}  // namespace

std::vector<Gs1Element> parse_gs1_elements(std::string_view bracketed) {
  if (bracketed.empty() || bracketed.front() != '(') {
    throw BarcodeError("GS1 element strings begin with an AI in brackets, such as (01).");
  }
  std::vector<Gs1Element> elements;
  std::size_t position = 0;
  while (position < bracketed.size()) {
    const std::size_t close = bracketed.find(')', position);
    const std::size_t next_open = bracketed.find('(', position + 1);
    if (close == std::string_view::npos || close > next_open) {
      throw BarcodeError("The AI (" + std::string(bracketed.substr(position + 1, next_open - position - 1)) +
                         " has no closing bracket.");
    }
    Gs1Element element{std::string(bracketed.substr(position + 1, close - position - 1)), {}};
    if (element.ai.size() < 2 || element.ai.size() > 4 || !all_digits(element.ai)) {
      throw BarcodeError(named(element.ai) + " is no AI: AIs are two to four digits.");
    }
    const std::size_t end = std::min(next_open, bracketed.size());
    element.data = std::string(bracketed.substr(close + 1, end - close - 1));
    check(element);
    elements.push_back(std::move(element));
    position = end;
  }
  return elements;
}

std::vector<Gs1Element> parse_gs1_element_string(std::string_view carried, std::string_view separator) {
  std::vector<Gs1Element> elements;
  std::size_t position = 0;
  while (position < carried.size()) {
    const std::string_view rest = carried.substr(position);
    const int ai_length =
        rest.size() >= 2 && all_digits(rest.substr(0, 2)) ? ai_length_of(rest.substr(0, 2)) : 0;
    if (rest.size() >= 2 && all_digits(rest.substr(0, 2)) && ai_length == 0) {
      throw BarcodeError(named(rest.substr(0, 2)) + " is not known.");
    }
    if (ai_length == 0 || rest.size() < static_cast<std::size_t>(ai_length) ||
        !all_digits(rest.substr(0, static_cast<std::size_t>(ai_length)))) {
      throw BarcodeError("No GS1 AI begins at '" + std::string(excerpt(rest)) + "'.");
    }
    Gs1Element element{std::string(rest.substr(0, static_cast<std::size_t>(ai_length))), {}};
    const std::size_t data_start = static_cast<std::size_t>(ai_length);
    std::size_t data_end = std::min(rest.find(separator, data_start), rest.size());
    if (predefined_length(element.ai)) {
      data_end = std::min(data_end, data_start + static_cast<std::size_t>(format_of(element.ai).fixed));
    }
    element.data = std::string(rest.substr(data_start, data_end - data_start));
    check(element);
    elements.push_back(std::move(element));
    position += data_end;
    // A separator ends data of variable length; after a predefined length it is allowed but not needed.
    if (carried.substr(position).starts_with(separator)) {
      position += separator.size();
      if (position == carried.size()) {
        throw BarcodeError("A GS1 element string does not end in FNC1, which only separates elements.");
      }
    }
  }
  return elements;
}

std::string gs1_element_string(const std::vector<Gs1Element>& elements, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Gs1Element& element = elements[i];
    out += element.ai;
    out += element.data;
    if (!predefined_length(element.ai) && i + 1 < elements.size()) out += separator;
  }
  return out;
}

std::string gs1_bracketed(const std::vector<Gs1Element>& elements) {
  std::string out;
  for (const Gs1Element& element : elements) out += "(" + element.ai + ")" + element.data;
  return out;
}

}  // namespace zebrant
