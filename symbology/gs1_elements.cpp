#include "symbology/gs1_elements.hpp"

#include <algorithm>
#include <array>

#include "core/digits.hpp"
#include "symbology/errors.hpp"
#include "symbology/numeric.hpp"

namespace zebrant {

namespace {

enum class Rest { none, digits, characters };

// The format of an AI, or of a family of AIs sharing their first digits: a
// fixed number of digits (maybe ending in a check digit, or a YYMMDD date),
// then up to `rest_max` digits or characters.
struct AiFormat {
  std::string_view prefix;  // the AI's first digits
  int ai_length;            // digits of the whole AI
  int fixed = 0;
  bool check_digit = false;
  bool date = false;
  Rest rest = Rest::none;
  int rest_max = 0;
};

constexpr AiFormat numeric(std::string_view prefix, int ai_length, int digits, bool check = false) {
  return {prefix, ai_length, digits, check};
}
constexpr AiFormat date(std::string_view prefix, int ai_length = 2) {
  return {prefix, ai_length, 6, false, true};
}
constexpr AiFormat up_to(std::string_view prefix, int ai_length, int characters) {
  return {prefix, ai_length, 0, false, false, Rest::characters, characters};
}
constexpr AiFormat digits_up_to(std::string_view prefix, int ai_length, int digits) {
  return {prefix, ai_length, 0, false, false, Rest::digits, digits};
}
constexpr AiFormat then(AiFormat head, Rest rest, int rest_max) {
  head.rest = rest;
  head.rest_max = rest_max;
  return head;
}

constexpr bool kCheck = true;

// The AIs in common use; the families
// 31nn to 36nn carry the decimal point's place in their last digit.
constexpr std::array kFormats = {
    numeric("00", 2, 18, kCheck),
    numeric("01", 2, 14, kCheck),
    numeric("02", 2, 14, kCheck),
    up_to("10", 2, 20),
    date("11"),
    date("12"),
    date("13"),
    date("15"),
    date("16"),
    date("17"),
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
    then(numeric("253", 3, 13, kCheck), Rest::characters, 17),
    up_to("254", 3, 20),
    then(numeric("255", 3, 13, kCheck), Rest::digits, 12),
    digits_up_to("30", 2, 8),
    numeric("31", 4, 6),
    numeric("32", 4, 6),
    numeric("33", 4, 6),
    numeric("34", 4, 6),
    numeric("35", 4, 6),
    numeric("36", 4, 6),
    digits_up_to("37", 2, 8),
    digits_up_to("390", 4, 15),
    then(numeric("391", 4, 3), Rest::digits, 15),
    digits_up_to("392", 4, 15),
    then(numeric("393", 4, 3), Rest::digits, 15),
    numeric("394", 4, 4),
    numeric("395", 4, 6),
    up_to("400", 3, 30),
    up_to("401", 3, 30),
    numeric("402", 3, 17, kCheck),
    up_to("403", 3, 30),
    numeric("41", 3, 13, kCheck),
    up_to("420", 3, 20),
    then(numeric("421", 3, 3), Rest::characters, 9),
    numeric("422", 3, 3),
    then(numeric("423", 3, 3), Rest::digits, 12),
    numeric("424", 3, 3),
    then(numeric("425", 3, 3), Rest::digits, 12),
    numeric("426", 3, 3),
    up_to("427", 3, 3),
    numeric("7001", 4, 13),
    up_to("7002", 4, 30),
    numeric("7003", 4, 10),
    digits_up_to("7004", 4, 4),
    up_to("7005", 4, 12),
    date("7006", 4),
    digits_up_to("7007", 4, 12),
    up_to("7008", 4, 3),
    up_to("7009", 4, 10),
    up_to("7010", 4, 2),
    up_to("7020", 4, 20),
    up_to("7021", 4, 20),
    up_to("7022", 4, 20),
    up_to("7023", 4, 30),
    then(numeric("703", 4, 3), Rest::characters, 27),
    up_to("71", 3, 20),
    numeric("8001", 4, 14),
    up_to("8002", 4, 20),
    then(numeric("8003", 4, 14, kCheck), Rest::characters, 16),
    up_to("8004", 4, 30),
    numeric("8005", 4, 6),
    numeric("8006", 4, 18, kCheck),
    up_to("8007", 4, 34),
    then(numeric("8008", 4, 8), Rest::digits, 4),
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

// The AIs whose data has a length fixed by their first two digits, so that
// no separator needs to follow them.
constexpr std::array<std::string_view, 22> kPredefinedLength = {
    "00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};

// GS1's character set 82, the characters of alphanumeric data.
constexpr std::string_view kCharacterSet82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

std::string named(std::string_view ai) { return "GS1 AI (" + std::string(ai) + ")"; }

const AiFormat& format_of(std::string_view ai) {
  for (const AiFormat& format : kFormats) {
    if (static_cast<int>(ai.size()) == format.ai_length && ai.starts_with(format.prefix)) return format;
  }
  throw BarcodeError(named(ai) + " is not known.");
}

void require_digits(std::string_view ai, std::string_view data) {
  const auto wrong = std::find_if(data.begin(), data.end(), [](char c) { return !is_ascii_digit(c); });
  if (wrong != data.end()) {
    throw IllegalCharacterError(named(ai) + " takes digits only, not '" + std::string(1, *wrong) + "'.");
  }
}

bool valid_date(std::string_view yymmdd) {
  const int month = (yymmdd[2] - '0') * 10 + (yymmdd[3] - '0');
  const int day = (yymmdd[4] - '0') * 10 + (yymmdd[5] - '0');
  // Day 00 stands for the month's last day.
  return month >= 1 && month <= 12 && day <= 31;
}

void check(const Gs1Element& element) {
  const AiFormat& format = format_of(element.ai);
  const std::string_view data = element.data;
  const std::size_t fixed = static_cast<std::size_t>(format.fixed);
  const std::size_t longest = fixed + static_cast<std::size_t>(format.rest_max);
  if (data.empty()) throw BarcodeError(named(element.ai) + " has no data.");
  if (data.size() < fixed || data.size() > longest || (format.rest != Rest::none && data.size() == fixed)) {
    const std::string wanted = format.rest == Rest::none ? std::to_string(fixed)
                               : fixed == 0              ? "1 to " + std::to_string(longest)
                                            : std::to_string(fixed + 1) + " to " + std::to_string(longest);
    throw BarcodeError(named(element.ai) + " takes " + wanted + " characters, not " +
                       std::to_string(data.size()) + ".");
  }
  const std::string_view head = data.substr(0, fixed), rest = data.substr(fixed);
  require_digits(element.ai, head);
  if (format.rest == Rest::digits) require_digits(element.ai, rest);
  for (const char c : rest) {
    if (kCharacterSet82.find(c) == std::string_view::npos) {
      throw IllegalCharacterError(named(element.ai) + " can not hold the character '" + std::string(1, c) +
                                  "'.");
    }
  }
  if (format.check_digit) {
    const int expected = numeric::gs1_check_digit(head.substr(0, fixed - 1));
    if (head.back() - '0' != expected) {
      throw BarcodeError(named(element.ai) + " ends in the check digit " + std::string(1, head.back()) +
                         ", but " + std::to_string(expected) + " belongs there.");
    }
  }
  if (format.date && !valid_date(head)) {
    throw BarcodeError(named(element.ai) + " holds no date of the form YYMMDD: " + std::string(head) + ".");
  }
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

std::string gs1_element_string(const std::vector<Gs1Element>& elements) {
  std::string out;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Gs1Element& element = elements[i];
    out += element.ai;
    out += element.data;
    const bool predefined = std::find(kPredefinedLength.begin(), kPredefinedLength.end(),
                                      std::string_view(element.ai).substr(0, 2)) != kPredefinedLength.end();
    if (!predefined && i + 1 < elements.size()) out += '\x1d';
  }
  return out;
}

std::string gs1_bracketed(const std::vector<Gs1Element>& elements) {
  std::string out;
  for (const Gs1Element& element : elements) out += "(" + element.ai + ")" + element.data;
  return out;
}

}  // namespace zebrant
