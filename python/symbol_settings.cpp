/*
 * Sorts Python keyword arguments into a SymbolSettings. Each name is looked up in a fixed table
 * whose row tells the library option it sets, where the value goes and what kind it must be; a
 * name the table lacks is tried as a constructor option of the symbology. Values are checked
 * before they are stored, and options that exclude each other are compared once all have been
 * read. Python objects are read throughout, so the caller must hold Python's lock.
 */
#include "symbol_settings.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace zebrant::python {

namespace py = pybind11;

namespace {

// Writer and Constructor values are stored under the row's library name; the others have a rule of
// their own in symbol_settings. A new value needs a case there, as that switch has no default.
enum class Goes { Writer, Constructor, Text, NoText, ShowData, Dpi, Verify, QuietZoneMarks };
// Length, NonNegativeLength and Number are all read as a double and differ only in range: above 0,
// 0 or more, and any finite number.
enum class Kind { Length, NonNegativeLength, Number, Bool, Text, Whole };

struct OptionRow {
  std::string_view name;          // as the command line's, with underscores
  std::string_view library_name;  // the writer or constructor option it sets
  Goes goes;
  Kind kind;
};

// The two names differ where Python's word is not the library's: qr_version=5 sets the constructor
// option "version". The rows no_text and show_data share write_text and set it to opposite values.
constexpr OptionRow kOptions[] = {
    {"module_width", "module_width", Goes::Writer, Kind::Length},
    {"module_height", "module_height", Goes::Writer, Kind::Length},
    {"quiet_zone", "quiet_zone", Goes::Writer, Kind::NonNegativeLength},
    {"font_size", "font_size", Goes::Writer, Kind::Length},
    {"text_distance", "text_distance", Goes::Writer, Kind::Number},
    {"background", "background", Goes::Writer, Kind::Text},
    {"foreground", "foreground", Goes::Writer, Kind::Text},
    {"center_text", "center_text", Goes::Writer, Kind::Bool},
    {"snap_to_dots", "snap_to_dots", Goes::Writer, Kind::Bool},
    {"quiet_zone_marks", "quiet_zone_marks", Goes::QuietZoneMarks, Kind::Bool},
    {"text", "text", Goes::Text, Kind::Text},
    {"no_text", "write_text", Goes::NoText, Kind::Bool},
    {"show_data", "write_text", Goes::ShowData, Kind::Bool},
    {"dpi", "dpi", Goes::Dpi, Kind::Number},
    {"verify", "verify", Goes::Verify, Kind::Bool},
    {"guard_bars", "guard_bars", Goes::Constructor, Kind::Bool},
    {"addon", "addon", Goes::Constructor, Kind::Text},
    {"bearer_bars", "bearer_bars", Goes::Constructor, Kind::Text},
    {"error_correction", "error_correction", Goes::Constructor, Kind::Text},
    {"qr_version", "version", Goes::Constructor, Kind::Whole},
    {"matrix_size", "size", Goes::Constructor, Kind::Text},
};

// Null is not an error by itself: symbol_settings then asks the symbology whether it takes the
// name.
const OptionRow* row_named(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

[[noreturn]] void wrong_kind(std::string_view name, std::string_view wanted, const py::handle& value) {
  throw py::type_error("Option " + std::string(name) + " takes " + std::string(wanted) + ", not " +
                       std::string(py::str(py::type::of(value).attr("__name__"))) + ".");
}

// The default covers the three numeric kinds. It speaks of the type only; their ranges are worded
// in checked_value.
std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::Bool:
      return "True or False";
    case Kind::Text:
      return "a str";
    case Kind::Whole:
      return "an int";
    default:
      return "a number";
  }
}

// The value as the row's kind wants it, checked.
OptionValue checked_value(const OptionRow& row, const py::handle& value) {
  // Python's bool is a subclass of int, so True passes a test for int. Without this flag
  // qr_version=True would be taken as 1 and module_width=True as 1 mm.
  const bool is_bool = py::isinstance<py::bool_>(value);
  switch (row.kind) {
    case Kind::Bool:
      if (!is_bool) wrong_kind(row.name, kind_name(row.kind), value);
      return value.cast<bool>();
    case Kind::Text:
      if (!py::isinstance<py::str>(value)) wrong_kind(row.name, kind_name(row.kind), value);
      return value.cast<std::string>();
    case Kind::Whole:
      if (is_bool || !py::isinstance<py::int_>(value)) wrong_kind(row.name, kind_name(row.kind), value);
      return value.cast<long long>();
    default:
      break;
  }
  if (is_bool || !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value))) {
    wrong_kind(row.name, kind_name(row.kind), value);
  }
  const double number = value.cast<double>();
  // The finite test comes first because infinity would pass as greater than 0. So module_width=0
  // is refused, while quiet_zone=0 and text_distance=-1 are accepted.
  const bool fits = std::isfinite(number) && (row.kind == Kind::Length              ? number > 0
                                              : row.kind == Kind::NonNegativeLength ? number >= 0
                                                                                    : true);
  if (!fits) {
    const std::string wanted = row.kind == Kind::Length              ? "a length in mm greater than 0"
                               : row.kind == Kind::NonNegativeLength ? "a length in mm of 0 or more"
                                                                     : "a finite number";
    throw std::invalid_argument("Option " + std::string(row.name) + " takes " + wanted + ", not " +
                                OptionValue(number).to_string() + ".");
  }
  return number;
}

// A constructor option of the symbology that the command line does not name
// (add_checksum, narrow, ...), as Python gave it.
OptionValue plain_value(std::string_view name, const py::handle& value) {
  // Bool is tested before int, or add_checksum=True would be stored as the number 1.
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>();
  if (py::isinstance<py::int_>(value)) return value.cast<long long>();
  if (py::isinstance<py::float_>(value)) return value.cast<double>();
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  wrong_kind(name, "a bool, int, float or str", value);
}

[[noreturn]] void does_not_apply(std::string_view name, std::string_view registry_name) {
  throw std::invalid_argument("Option " + std::string(name) + " does not apply to barcode " +
                              std::string(registry_name) + ".");
}

}  // namespace

SymbolSettings symbol_settings(const BarcodeClass& symbology, std::string_view registry_name,
                               const py::kwargs& options, std::string_view function) {
  SymbolSettings settings;
  // Of text, no_text and show_data, those given (the flags when true).
  std::vector<std::string> text_choices;
  for (const auto& [key, value] : options) {
    const std::string name = key.cast<std::string>();
    const OptionRow* row = row_named(name);
    if (row == nullptr) {
      // A misspelt option ends up here as well, and gets the wording Python uses for an unknown
      // keyword.
      if (!symbology.takes(name)) {
        throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" + name + "'");
      }
      settings.constructor.set(name, plain_value(name, value));
      continue;
    }
    // The kind is checked before the symbology is asked, so a wrong type raises TypeError even for
    // an option that would not apply.
    const OptionValue checked = checked_value(*row, value);
    switch (row->goes) {
      case Goes::Writer:
        settings.writer.set(std::string(row->library_name), checked);
        break;
      case Goes::Constructor:
        // Asks with the library's name but reports Python's: for matrix_size the symbology must
        // take "size".
        if (!symbology.takes(row->library_name)) does_not_apply(name, registry_name);
        settings.constructor.set(std::string(row->library_name), checked);
        break;
      case Goes::QuietZoneMarks:
        // Only True needs a symbology that has the marks; False is accepted for every one.
        if (checked.as_bool() && !symbology.quiet_zone_marks) does_not_apply(name, registry_name);
        settings.writer.set(std::string(row->library_name), checked);
        break;
      case Goes::Text:
        // Counted even when the text is empty, so text="" together with show_data=True is refused.
        text_choices.push_back(name);
        // An empty text shows none, as no_text does.
        if (checked.as_text().empty()) {
          settings.writer.set("write_text", false);
        } else {
          settings.text = checked.as_text();
        }
        break;
      case Goes::NoText:
      case Goes::ShowData:
        // A false flag neither counts nor sets anything, so no_text=False may stand beside
        // text="A".
        if (checked.as_bool()) {
          text_choices.push_back(name);
          // The comparison gives the value of write_text: true for show_data, false for no_text.
          settings.writer.set(std::string(row->library_name), row->goes == Goes::ShowData);
        }
        break;
      case Goes::Dpi:
        // No range is checked here, since it depends on the output type, which is not known yet;
        // writer_options_for does that for image and ZPL output.
        settings.dpi = checked.as_number();
        break;
      case Goes::Verify:
        settings.verify = checked.as_bool();
        break;
    }
  }
  // Compared after the loop so that the order of the arguments does not matter. With all three
  // given, the message names the first two.
  if (text_choices.size() > 1) {
    throw std::invalid_argument("Options " + text_choices[0] + " and " + text_choices[1] +
                                " exclude each other.");
  }
  return settings;
}

}  // namespace zebrant::python
