#include "symbology/registry.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "symbology/codex.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant {

namespace {

// Reads the named constructor options a class takes; any other name is refused.
class OptionReader {
 public:
  OptionReader(std::string_view class_name, const ConstructorOptions& options)
      : class_name_(class_name), options_(options) {}

  bool boolean(std::string_view option, bool fallback) {
    taken_.push_back(option);
    const OptionValue* value = options_.find(option);
    return value ? value->as_bool(option) : fallback;
  }
  int integer(std::string_view option, int fallback) {
    taken_.push_back(option);
    const OptionValue* value = options_.find(option);
    return value ? static_cast<int>(value->as_integer(option)) : fallback;
  }
  // Refuses every option that was not read.
  void refuse_others() const {
    for (const auto& [option, value] : options_) {
      if (std::find(taken_.begin(), taken_.end(), option) == taken_.end()) {
        throw std::invalid_argument(std::string(class_name_) + " got an unexpected option '" + option + "'.");
      }
    }
  }

 private:
  std::string_view class_name_;
  const ConstructorOptions& options_;
  std::vector<std::string_view> taken_;
};

std::unique_ptr<Barcode> construct_code39(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                          const ConstructorOptions& options) {
  OptionReader reader("Code39", options);
  const bool add_checksum = reader.boolean("add_checksum", true);
  reader.refuse_others();
  return std::make_unique<Code39>(code, std::move(writer), add_checksum);
}

std::unique_ptr<Barcode> construct_pzn(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                       const ConstructorOptions& options) {
  OptionReader("PZN7", options).refuse_others();
  return std::make_unique<PZN>(code, std::move(writer));
}

constexpr BarcodeClass kCode39{"Code39", Code39::name, Code39::digits, construct_code39};
constexpr BarcodeClass kPZN{"PZN7", PZN::name, PZN::digits, construct_pzn};

struct Row {
  std::string_view name;
  const BarcodeClass* barcode_class;
};

// The registry table: lower-case name -> class.
constexpr std::array kRegistry = {
    Row{"code39", &kCode39},
    Row{"pzn", &kPZN},
};

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

}  // namespace

std::vector<std::string> detail::sorted_registry_names() {
  std::vector<std::string> names;
  for (const Row& row : kRegistry) names.emplace_back(row.name);
  std::sort(names.begin(), names.end());
  return names;
}

const BarcodeClass& get_class(std::string_view name) {
  const std::string lower = lower_case(name);
  for (const Row& row : kRegistry) {
    if (row.name == lower) return *row.barcode_class;
  }
  throw BarcodeNotFoundError("The barcode '" + std::string(name) + "' you requested is not known.");
}

const BarcodeClass& get(std::string_view name) { return get_class(name); }

std::unique_ptr<Barcode> get(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
                             const ConstructorOptions& options) {
  return get_class(name)(code, std::move(writer), options);
}

std::string generate(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
                     const std::string& output, const std::optional<WriterOptions>& writer_options,
                     const std::optional<std::string>& text) {
  auto symbol = get(name, code, std::move(writer));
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
  return symbol->render(writer_options, text);
}

}  // namespace zebrant
