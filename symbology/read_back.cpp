#include "symbology/read_back.hpp"

#include <algorithm>
#include <array>

#include "core/utf8.hpp"
#include "symbology/codex.hpp"
#include "symbology/gs1_elements.hpp"
#include "symbology/upc.hpp"
#include "writer/image_decoder.hpp"

namespace zebrant {

namespace {

// How a class's data becomes the text a decoder reports.
enum class TextRule {
  encoded_characters,  // Code 39 and PZN: the characters drawn, check character included
  code128,             // function characters resolved as Code 128 readers transmit them
  full_code,           // the digits drawn: EAN, book and serial numbers, ITF
  upca,                // the twelve UPC-A digits, also when shown as EAN-13
  gs1_elements,        // GS1 element strings as carried: separators as GS, GS1 marked
  none,                // the decoder cannot read the class
};

struct ReadBackRule {
  std::string_view class_name;
  std::string_view format;  // the decoder's name of the symbology
  TextRule text;
};

constexpr std::array<ReadBackRule, 17> kRules = {{
    {"Code39", "Code39", TextRule::encoded_characters},
    {"PZN7", "Code39", TextRule::encoded_characters},
    {"PZN8", "Code39", TextRule::encoded_characters},
    {"Code128", "Code128", TextRule::code128},
    {"Gs1_128", "Code128", TextRule::code128},
    {"EuropeanArticleNumber13", "EAN-13", TextRule::full_code},
    {"JapanArticleNumber", "EAN-13", TextRule::full_code},
    {"EuropeanArticleNumber8", "EAN-8", TextRule::full_code},
    {"EuropeanArticleNumber14", "", TextRule::none},
    {"InternationalStandardBookNumber13", "EAN-13", TextRule::full_code},
    {"InternationalStandardBookNumber10", "EAN-13", TextRule::full_code},
    {"InternationalStandardSerialNumber", "EAN-13", TextRule::full_code},
    {"UniversalProductCodeA", "UPC-A", TextRule::upca},
    {"ITF", "ITF", TextRule::full_code},
    {"QRCode", "QRCode", TextRule::full_code},
    {"DataMatrix", "DataMatrix", TextRule::full_code},
    {"Gs1DataMatrix", "DataMatrix", TextRule::gs1_elements},
}};

constexpr char32_t kFnc1 = 0xF1, kFnc2 = 0xF2, kFnc3 = 0xF3, kFnc4 = 0xF4;
constexpr char kGroupSeparator = 0x1D;

const ReadBackRule* rule_for(std::string_view class_name) {
  const auto* rule = std::find_if(kRules.begin(), kRules.end(),
                                  [&](const ReadBackRule& r) { return r.class_name == class_name; });
  return rule == kRules.end() ? nullptr : rule;
}

bool is_ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Code 128 data as readers transmit it: a leading FNC1 marks GS1 data and is
// not transmitted; FNC1 right after a single leading letter marks an AIM
// application and is not transmitted either; any other FNC1 is a field
// separator (GS). FNC2 and FNC3 are instructions to the reader, not data. FNC4
// adds 128 to the next character (two in a row latch that until the next two),
// giving ISO 8859-1 text.
ExpectedReading code128_reading(const Code128& symbol) {
  const std::u32string code = utf8::decode(symbol.code);
  ExpectedReading reading{"Code128", "", false};
  bool latched = false, shift_next = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char32_t c = code[i];
    if (c == kFnc1) {
      if (i == 0)
        reading.gs1 = true;
      else if (!(i == 1 && is_ascii_letter(code[0])))
        reading.text += kGroupSeparator;
    } else if (c == kFnc4) {
      if (i + 1 < code.size() && code[i + 1] == kFnc4) {
        latched = !latched;
        ++i;
      } else {
        shift_next = true;
      }
    } else if (c != kFnc2 && c != kFnc3) {
      const bool extended = latched != shift_next;
      shift_next = false;
      reading.text += utf8::encode(extended ? c + 128 : c);
    }
  }
  return reading;
}

}  // namespace

std::optional<std::string> why_not_readable(std::string_view class_name) {
  const ReadBackRule* rule = rule_for(class_name);
  if (rule == nullptr) return "the decoder has no rule for " + std::string(class_name) + " symbols";
  if (rule->text == TextRule::none) {
    return "the decoder does not read EAN-14 symbols, drawn as EAN-13 with seven digits on the right "
           "(102 modules)";
  }
  return std::nullopt;
}

ExpectedReading expected_reading(const Barcode& symbol) {
  if (auto why = why_not_readable(symbol.class_name()))
    throw NotReadableError("Cannot verify: " + *why + ".");
  const ReadBackRule& rule = *rule_for(symbol.class_name());
  switch (rule.text) {
    case TextRule::encoded_characters:
      return {std::string(rule.format), dynamic_cast<const Code39&>(symbol).code};
    case TextRule::code128:
      return code128_reading(dynamic_cast<const Code128&>(symbol));
    case TextRule::upca:
      return {std::string(rule.format), dynamic_cast<const UPCA&>(symbol).upc};
    case TextRule::gs1_elements:
      return {std::string(rule.format), gs1_element_string(parse_gs1_elements(symbol.get_fullcode())), true};
    case TextRule::full_code:
    case TextRule::none:
      break;
  }
  return {std::string(rule.format), symbol.get_fullcode()};
}

std::string printable(std::string_view text) {
  static constexpr std::array<const char*, 32> kNames = {
      "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
      "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
      "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < kNames.size()) {
      shown += '<';
      shown += kNames[byte];
      shown += '>';
    } else if (byte == 0x7F) {
      shown += "<DEL>";
    } else {
      shown += c;
    }
  }
  return shown;
}

std::optional<std::string> read_back_fault(const Image& image, const ExpectedReading& expected,
                                           const std::optional<PixelRect>& region, bool one_symbol_only) {
  const std::vector<DecodedSymbol> found =
      decode_symbols(image, region, expected.format, one_symbol_only ? 1 : 0);
  const auto is_expected = [&](const DecodedSymbol& s) {
    return s.text == expected.text && s.gs1 == expected.gs1;
  };
  if (found.size() == 1 && is_expected(found.front())) return std::nullopt;
  if (found.empty()) return "nothing was read";
  std::string read;
  for (const DecodedSymbol& symbol : found) {
    if (is_expected(symbol)) continue;
    read += (read.empty() ? "" : ", ") + std::string(symbol.gs1 ? "GS1 " : "") + "\"" +
            printable(symbol.text) + "\"";
  }
  return read + " was read instead of " + (expected.gs1 ? "GS1 " : "") + "\"" + printable(expected.text) +
         "\"" + (found.size() > 1 ? " (" + std::to_string(found.size()) + " symbols in one place)" : "");
}

void verify_read_back(const Barcode& symbol, const Image& image) {
  if (auto fault = read_back_fault(image, expected_reading(symbol)))
    throw ReadBackError("The barcode does not read back: " + *fault + ".");
}

}  // namespace zebrant
