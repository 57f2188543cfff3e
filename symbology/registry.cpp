/*
 * Turns a registry name, a code and named options into a symbol, and can save, write or render
 * that symbol in the same call. A constant table maps names to constant BarcodeClass values, each
 * holding a factory function; get_class finds the row and the class's call operator runs the
 * factory. Except for construct_with_open_options, the factories take their options through an
 * OptionReader, which notes the names asked for and then refuses the rest. The generate overloads
 * go through get and differ in where the output ends up. Table and classes are constexpr, so a
 * lookup changes no shared state.
 */
#include "symbology/registry.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/shown_text.hpp"
#include "core/text_case.hpp"

namespace zebrant {

namespace {

// Reads the named constructor options a class takes; any other name is refused.
class OptionReader {
 public:
  // Keeps a view of the class name and a reference to the options, not copies, so both must
  // outlive the reader. The factories meet this by using it as a local or a temporary.
  OptionReader(std::string_view class_name, const ConstructorOptions& options)
      : class_name_(class_name), options_(options) {}

  bool boolean(std::string_view option, bool fallback) {
    // The name is noted whether or not the caller gave the option. The same pattern in the other
    // read methods makes the set of reads double as the list of accepted names.
    taken_.push_back(option);
    const OptionValue* value = options_.find(option);
    return value ? value->as_bool(option) : fallback;
  }
  // An absent option gives nullopt, which keeps it distinct from an option given as empty text.
  std::optional<std::string> text(std::string_view option) {
    taken_.push_back(option);
    const OptionValue* value = options_.find(option);
    return value ? std::optional<std::string>(value->as_text(option)) : std::nullopt;
  }
  // Without `with_addon` the name "addon" is never noted, so a later refuse_others rejects it
  // instead of silently dropping it.
  RetailOptions retail(bool with_addon) {
    RetailOptions retail;
    retail.guard_bars = boolean("guard_bars", false);
    if (with_addon) retail.addon = text("addon");
    return retail;
  }
  int integer(std::string_view option, int fallback) {
    taken_.push_back(option);
    const OptionValue* value = options_.find(option);
    if (!value) return fallback;
    const std::int64_t number = value->as_integer(option);
    // The value arrives as 64 bits and is checked before the cast, which would otherwise change it
    // silently. With a 32-bit int, 2147483647 passes and 2147483648 is refused.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
      throw std::invalid_argument("The option " + std::string(option) + " is out of range.");
    }
    return static_cast<int>(number);
  }
  // Refuses every option that was not read.
  void refuse_others() const {
    // Must run after the last read, since an option read later would still count as unexpected
    // here. The first unread name in the map's order is the one reported.
    for (const auto& [option, value] : options_) {
      if (std::find(taken_.begin(), taken_.end(), option) == taken_.end()) {
        throw std::invalid_argument(std::string(class_name_) + " got an unexpected option '" + option + "'.");
      }
    }
  }

 private:
  std::string_view class_name_;
  const ConstructorOptions& options_;
  // Views, not strings: the names passed to the read methods must outlive the reader, as the
  // string literals used here do.
  std::vector<std::string_view> taken_;
};

std::unique_ptr<Barcode> construct_code39(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                          const ConstructorOptions& options) {
  // The factories share one order: read the options, refuse the others, then construct. A misspelt
  // option therefore fails before any symbol exists.
  OptionReader reader(Code39::exported_name, options);
  const bool add_checksum = reader.boolean("add_checksum", true);
  reader.refuse_others();
  return std::make_unique<Code39>(code, std::move(writer), add_checksum);
}

// A class that takes a code and a writer and no named options.
template <class Symbol>
std::unique_ptr<Barcode> construct_plain(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                         const ConstructorOptions& options) {
  // Nothing has been read from this temporary reader, so a single option of any name is enough to
  // make it throw.
  OptionReader(Symbol::exported_name, options).refuse_others();
  return std::make_unique<Symbol>(code, std::move(writer));
}

// EAN-13 and EAN-14 read `no_checksum` from the open map and ignore other names.
template <class Symbol>
std::unique_ptr<Barcode> construct_with_open_options(const std::string& code,
                                                     std::shared_ptr<BaseWriter> writer,
                                                     const ConstructorOptions& options) {
  // The map is handed to the constructor whole, with no OptionReader in between, so an unknown
  // name is not refused at this point.
  return std::make_unique<Symbol>(code, std::move(writer), options);
}

// A class that takes a code, a writer and the retail look (guard bars, and an
// add-on unless it is EAN-8).
template <class Symbol>
std::unique_ptr<Barcode> construct_retail(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                          const ConstructorOptions& options) {
  OptionReader reader(Symbol::exported_name, options);
  const RetailOptions retail = reader.retail(true);
  reader.refuse_others();
  return std::make_unique<Symbol>(code, std::move(writer), retail);
}

std::unique_ptr<Barcode> construct_ean8(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                        const ConstructorOptions& options) {
  OptionReader reader(EAN8::exported_name, options);
  // Asks for the guard bars only, which leaves "addon" unread and makes the next line refuse it
  // for EAN-8.
  const RetailOptions retail = reader.retail(false);
  reader.refuse_others();
  return std::make_unique<EAN8>(code, std::move(writer), retail.guard_bars);
}

std::unique_ptr<Barcode> construct_upca(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                        const ConstructorOptions& options) {
  OptionReader reader(UPCA::exported_name, options);
  const bool make_ean = reader.boolean("make_ean", false);
  const RetailOptions retail = reader.retail(true);
  reader.refuse_others();
  return std::make_unique<UPCA>(code, std::move(writer), make_ean, retail);
}

std::unique_ptr<Barcode> construct_itf(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                       const ConstructorOptions& options) {
  OptionReader reader(ITF::exported_name, options);
  const int narrow = reader.integer("narrow", 2);
  const int wide = reader.integer("wide", 5);
  const std::optional<std::string> bearer_bars = reader.text("bearer_bars");
  reader.refuse_others();
  // The bearer bar name is looked up only when the option was given, and after refuse_others, so
  // an unexpected option is reported ahead of a bad name.
  return std::make_unique<ITF>(code, std::move(writer), narrow, wide,
                               bearer_bars ? bearer_bars_named(*bearer_bars) : BearerBars::none);
}

std::unique_ptr<Barcode> construct_qr(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                      const ConstructorOptions& options) {
  OptionReader reader(QRCode::exported_name, options);
  const std::optional<std::string> level_name = reader.text("error_correction");
  const int version = reader.integer("version", 0);
  reader.refuse_others();
  // Level M holds when error_correction is absent. A name that is given but not recognised throws;
  // it does not fall back to M.
  QrErrorCorrection level = QrErrorCorrection::M;
  if (level_name) {
    const std::optional<QrErrorCorrection> named = qr_error_correction_named(*level_name);
    if (!named) {
      throw std::invalid_argument("The error correction of a QR Code is L, M, Q or H, not '" + *level_name +
                                  "'.");
    }
    level = *named;
  }
  return std::make_unique<QRCode>(code, std::move(writer), level, version);
}

template <class Symbol>
std::unique_ptr<Barcode> construct_data_matrix(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                               const ConstructorOptions& options) {
  OptionReader reader(Symbol::exported_name, options);
  const std::optional<std::string> size_name = reader.text("size");
  reader.refuse_others();
  // Stays empty when no size was named and is passed to the constructor that way. A named size
  // must resolve, so an unknown name throws and is not treated as absent.
  std::optional<MatrixSize> size;
  if (size_name) {
    size = data_matrix_size_named(*size_name);
    if (!size) {
      throw std::invalid_argument("'" + *size_name +
                                  "' is no Data Matrix size: the sizes run from 10x10 to 132x132 and "
                                  "8x18 to 16x48, rows by columns.");
    }
  }
  return std::make_unique<Symbol>(code, std::move(writer), size);
}

template <class Symbol>
constexpr BarcodeClass describe(BarcodeClass::Factory factory, std::span<const std::string_view> options = {},
                                bool quiet_zone_marks = false) {
  // The fields are filled by position, so this order has to follow the member order of
  // BarcodeClass. The options span only points at its array, which is why the arrays below are
  // constants at namespace scope.
  return {Symbol::exported_name, Symbol::name, Symbol::digits, factory, options, quiet_zone_marks};
}

// The named options of each class, as its factory reads them.
constexpr std::string_view kCode39Options[] = {"add_checksum"};
// The lists answer BarcodeClass::takes and are not consulted during construction. A new option
// therefore needs both a change in what the factory or constructor reads and an entry here, or the
// two disagree.
constexpr std::string_view kEan13Options[] = {"no_checksum", "guard_bars", "addon"};
constexpr std::string_view kEan14Options[] = {"no_checksum"};
// Shared by JAN, ISBN-13, ISBN-10 and ISSN, which all use construct_retail; an option added here
// has to be read there.
constexpr std::string_view kRetailOptions[] = {"guard_bars", "addon"};
constexpr std::string_view kEan8Options[] = {"guard_bars"};
constexpr std::string_view kUpcaOptions[] = {"make_ean", "guard_bars", "addon"};
constexpr std::string_view kItfOptions[] = {"narrow", "wide", "bearer_bars"};
constexpr std::string_view kQrOptions[] = {"error_correction", "version"};
constexpr std::string_view kDataMatrixOptions[] = {"size"};
constexpr bool kMarks = true;

constexpr BarcodeClass kCode39 = describe<Code39>(construct_code39, kCode39Options);
// With no list given the span is empty, so takes() is false for any name, in step with
// construct_plain refusing any option.
constexpr BarcodeClass kPZN = describe<PZN>(construct_plain<PZN>);
constexpr BarcodeClass kCode128 = describe<Code128>(construct_plain<Code128>);
constexpr BarcodeClass kGs1_128 = describe<Gs1_128>(construct_plain<Gs1_128>);
constexpr BarcodeClass kEAN13 = describe<EAN13>(construct_with_open_options<EAN13>, kEan13Options, kMarks);
constexpr BarcodeClass kJAN = describe<JAN>(construct_retail<JAN>, kRetailOptions, kMarks);
constexpr BarcodeClass kEAN8 = describe<EAN8>(construct_ean8, kEan8Options, kMarks);
constexpr BarcodeClass kEAN14 = describe<EAN14>(construct_with_open_options<EAN14>, kEan14Options);
constexpr BarcodeClass kISBN13 = describe<ISBN13>(construct_retail<ISBN13>, kRetailOptions, kMarks);
constexpr BarcodeClass kISBN10 = describe<ISBN10>(construct_retail<ISBN10>, kRetailOptions, kMarks);
constexpr BarcodeClass kISSN = describe<ISSN>(construct_retail<ISSN>, kRetailOptions, kMarks);
// Takes guard_bars and addon like the retail classes but leaves quiet_zone_marks at its default,
// false.
constexpr BarcodeClass kUPCA = describe<UPCA>(construct_upca, kUpcaOptions);
constexpr BarcodeClass kITF = describe<ITF>(construct_itf, kItfOptions);
constexpr BarcodeClass kQRCode = describe<QRCode>(construct_qr, kQrOptions);
constexpr BarcodeClass kDataMatrix =
    describe<DataMatrix>(construct_data_matrix<DataMatrix>, kDataMatrixOptions);
constexpr BarcodeClass kGs1DataMatrix =
    describe<Gs1DataMatrix>(construct_data_matrix<Gs1DataMatrix>, kDataMatrixOptions);

// Several rows may point to one class: "ean" and "ean13" both lead to kEAN13. Names are not always
// what they suggest: "gs1" leads to kISBN13, while GS1-128 is found under "gs1_128".
struct Row {
  std::string_view name;
  const BarcodeClass* barcode_class;
};

// The registry table: lower-case name -> class.
// clang-format off
constexpr std::array kRegistry = {
    Row{"ean8", &kEAN8},
    Row{"ean13", &kEAN13},
    Row{"ean", &kEAN13},
    Row{"gtin", &kEAN14},
    Row{"ean14", &kEAN14},
    Row{"jan", &kJAN},
    Row{"upc", &kUPCA},
    Row{"upca", &kUPCA},
    Row{"isbn", &kISBN13},
    Row{"isbn13", &kISBN13},
    Row{"gs1", &kISBN13},
    Row{"isbn10", &kISBN10},
    Row{"issn", &kISSN},
    Row{"code39", &kCode39},
    Row{"pzn", &kPZN},
    Row{"code128", &kCode128},
    Row{"itf", &kITF},
    Row{"gs1_128", &kGs1_128},
    Row{"qr", &kQRCode},
    Row{"datamatrix", &kDataMatrix},
    Row{"gs1_datamatrix", &kGs1DataMatrix},
};
// clang-format on
static_assert(kRegistry.size() == 21, "the registry names every symbology");

}  // namespace

// Called to initialise PROVIDED_BARCODES in each program that includes the header, possibly before
// main. That works because kRegistry is a compile-time constant and needs no initialisation of its
// own. The order is by character, so "ean13" comes before "ean8".
std::vector<std::string> detail::sorted_registry_names() {
  std::vector<std::string> names;
  for (const Row& row : kRegistry) names.emplace_back(row.name);
  std::sort(names.begin(), names.end());
  return names;
}

const BarcodeClass& get_class(std::string_view name) {
  const std::string lower = ascii_lower(name);
  for (const Row& row : kRegistry) {
    // Only the requested name is lowered, so a row's name must itself be lower case to be found:
    // "EAN13" becomes "ean13" and matches. The reference returned points to a constant that lasts
    // as long as the program.
    if (row.name == lower) return *row.barcode_class;
  }
  // Shows the name as the caller typed it, not the lowered copy.
  throw BarcodeNotFoundError("The barcode '" + shown_text(name) + "' you requested is not known.");
}

const BarcodeClass& get(std::string_view name) { return get_class(name); }

std::unique_ptr<Barcode> get(std::string_view name, const std::string& code,
                             std::shared_ptr<BaseWriter> writer, const ConstructorOptions& options) {
  // An unknown name throws from get_class before the factory runs, so no symbol is made.
  return get_class(name)(code, std::move(writer), options);
}

std::string generate(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
                     const std::string& output, const std::optional<WriterOptions>& writer_options,
                     const std::optional<std::string>& text) {
  auto symbol = get(name, code, std::move(writer));
  // Absent writer options become an empty set here, so save cannot tell the two apart.
  return symbol->save(output, writer_options.value_or(WriterOptions{}), text);
}

void generate(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
              std::ostream& output, const std::optional<WriterOptions>& writer_options,
              const std::optional<std::string>& text) {
  auto symbol = get(name, code, std::move(writer));
  symbol->write(output, writer_options.value_or(WriterOptions{}), text);
}

RenderOutput generate(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
                      RenderOnly, const std::optional<WriterOptions>& writer_options,
                      const std::optional<std::string>& text) {
  auto symbol = get(name, code, std::move(writer));
  // Unlike save and write above, render receives the optional unchanged, so absent options stay
  // absent.
  return symbol->render(writer_options, text);
}

}  // namespace zebrant
