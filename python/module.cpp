// The Python module zebrant (its compiled part, zebrant._zebrant): symbologies(),
// create() and its Barcode, batch() and verify(), and the exceptions. Every
// render and batch lets go of Python's lock, so that threads draw at once.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "allocator_settings.hpp"
#include "barcode_object.hpp"
#include "batch_run.hpp"
#include "errors.hpp"
#include "output_types.hpp"
#include "symbol_settings.hpp"
#include "symbology/registry.hpp"
#include "writer/file_output.hpp"
#include "zebrant/build_config.hpp"

namespace py = pybind11;
using zebrant::python::BarcodeObject;

namespace {

// The bytes of a file of `type`, made without Python's lock.
std::string render(BarcodeObject& barcode, const zebrant::python::OutputType& type,
                   std::optional<double> dpi = std::nullopt) {
  // The guard takes the lock back as the function returns, once the string is made, so callers may
  // build Python objects from the result straight away. An exception from file_bytes unwinds
  // through it as well, and pybind11 therefore holds the lock again when it turns the exception
  // into a Python one.
  const py::gil_scoped_release unlocked;
  return barcode.file_bytes(type, dpi);
}
// Looks the name up before the other overload lets go of the lock, so an unknown type throws
// before anything is drawn.
std::string render(BarcodeObject& barcode, std::string_view type, std::optional<double> dpi = std::nullopt) {
  return render(barcode, zebrant::python::output_type(type), dpi);
}

// The type of one of the methods svg(), png(), ...: found on its first call
// (a build without it refuses then, and again on the next call).
template <const char* name>
const zebrant::python::OutputType& method_type() {
  // Each `name` has a static of its own, so the search through the type list runs once per method.
  // A throw leaves the static uninitialised, which is why the next call searches again. Keeping a
  // reference is sound because output_type returns an element of a table that lives as long as the
  // program.
  static const zebrant::python::OutputType& type = zebrant::python::output_type(name);
  return type;
}
// Named arrays because a string literal cannot be a template argument, while an array with static
// storage can.
constexpr char kSvg[] = "svg", kPng[] = "png", kPdf[] = "pdf", kEps[] = "eps", kZpl[] = "zpl";

py::bytes as_bytes(const std::string& bytes) { return py::bytes(bytes.data(), bytes.size()); }

// A document (SVG, ZPL) as a str. Nearly always ASCII, which is copied as it
// is: decoding it as UTF-8 cost more than the rest of the binding together
// (8,400 of 18,000 instructions a Code 128 SVG adds over C++).
py::str as_text(const std::string& text) {
  // Collects the bits of all bytes, so its top bit is set exactly when some byte is not ASCII. For
  // example 0x41, 0xC3, 0xA9 combine to 0xEB, which is at least 0x80 and goes the UTF-8 way; a
  // plain "<svg" stays below it.
  unsigned char high = 0;
  for (const char c : text) high |= static_cast<unsigned char>(c);  // no early exit: vectorised
  if (high >= 0x80) return py::str(text);
  // A maximum character of 127 asks for a compact ASCII string, which stores one byte per
  // character, so the memcpy below can fill it directly. Writing into it is allowed only because
  // nobody else has seen the new object yet. A byte of 0x80 or more would break the promise made
  // here, hence the test above.
  PyObject* made = PyUnicode_New(static_cast<Py_ssize_t>(text.size()), 127);
  if (made == nullptr) throw py::error_already_set();
  std::memcpy(PyUnicode_1BYTE_DATA(made), text.data(), text.size());
  // PyUnicode_New hands over a new reference; taking it with steal keeps the count right, where
  // borrow would leak the string.
  return py::reinterpret_steal<py::str>(made);
}

// The buffer of Barcode.modules: read-only bytes, rows by columns, which
// numpy.asarray views without a copy. It keeps its barcode alive.
struct Modules {
  // Holds a reference to the Python barcode that `matrix` points into. Without it the pointer
  // would dangle once the caller dropped the barcode but kept the buffer.
  py::object owner;
  const zebrant::python::ModuleMatrix* matrix;
};

// Works in two steps: symbol_settings reads Python objects and needs the lock, then the barcode is
// made from C++ values alone with the lock released. The finished pointer goes back to pybind11
// after the lock is retaken.
std::unique_ptr<BarcodeObject> create(const std::string& symbology, const std::string& data,
                                      const py::kwargs& options) {
  const zebrant::BarcodeClass& kind = zebrant::get_class(symbology);
  zebrant::python::SymbolSettings settings =
      zebrant::python::symbol_settings(kind, symbology, options, "create");
  const py::gil_scoped_release unlocked;
  return std::make_unique<BarcodeObject>(kind, symbology, data, std::move(settings));
}

// Names, options and the output type are checked before the first line is read, so a wrong
// argument fails without consuming the iterable. Everything Python owns is copied into C++ values
// before the lock is released for the run.
py::tuple batch(const py::iterable& lines, const std::string& pattern, const std::string& symbology,
                std::optional<unsigned> jobs, const std::string& type, const py::kwargs& options) {
  const zebrant::BarcodeClass& kind = zebrant::get_class(symbology);
  const zebrant::python::SymbolSettings settings =
      zebrant::python::symbol_settings(kind, symbology, options, "batch");
  const zebrant::python::OutputType& output = zebrant::python::output_type(type);
  std::vector<std::string> codes;
  for (const py::handle line : lines) {
    // The cast below would also accept bytes, so the type is checked first. One line of another
    // type ends the whole call here, before any barcode is drawn.
    if (!py::isinstance<py::str>(line)) {
      throw py::type_error("batch() takes lines of str, not " +
                           std::string(py::str(py::type::of(line).attr("__name__"))) + ".");
    }
    // A copy of the text, so the run needs no Python object while other threads may change or free
    // them.
    codes.push_back(line.cast<std::string>());
  }
  // Declared outside the block so that it outlives the unlocked part: the lock must be back before
  // the list and tuples below are made.
  zebrant::python::BatchOutcome outcome;
  {
    const py::gil_scoped_release unlocked;
    // A `jobs` of None is passed on as 0, so the two mean the same to run_batch.
    outcome = zebrant::python::run_batch(codes, pattern, symbology, output, settings, jobs.value_or(0));
  }
  // The caller gets a pair: the files, and a list of (line, code, message) tuples that is empty
  // when nothing failed.
  py::list failed;
  for (const auto& failure : outcome.failed)
    failed.append(py::make_tuple(failure.line, failure.code, failure.message));
  return py::make_tuple(py::cast(outcome.files), failed);
}

}  // namespace

// The name must match the one the extension is imported by, because Python looks for the function
// PyInit__zebrant in it.
PYBIND11_MODULE(_zebrant, module) {
  module.doc() =
      "Barcodes: every symbology of the Zebrant library, drawn as SVG, PNG and other images, PDF, EPS "
      "and ZPL.";
  zebrant::python::register_errors(module);
  zebrant::python::keep_freed_images_for_reuse();
  module.attr("__version__") = zebrant::version;

  module.def(
      "symbologies", [] { return zebrant::PROVIDED_BARCODES; },
      "The registry names of every symbology, sorted: the names create() and batch() take.");
  module.def(
      "output_types",
      [] {
        // A new list for each call, so a caller who changes it does not touch the module's own
        // table.
        std::vector<std::string> names;
        for (const auto& type : zebrant::python::output_types()) names.emplace_back(type.name);
        return names;
      },
      "The output types this build can write, by the names Barcode.save() and batch() take.");

  py::class_<Modules>(module, "Modules", py::buffer_protocol(),
                      "The modules of a barcode as a read-only buffer of bytes, rows by columns: 1 for a bar "
                      "(dark) module, 0 for a space. numpy.asarray() views it without a copy.")
      .def_buffer([](Modules& modules) {
        const auto& matrix = *modules.matrix;
        // The cells lie row after row without padding, so a step down is `columns` bytes and a
        // step right is one. With 21 columns, row 2, column 5 is byte 2 * 21 + 5 = 47. The
        // const_cast is there because buffer_info takes a pointer to non-const; the readonly flag
        // is what keeps Python from writing through it.
        return py::buffer_info(
            const_cast<std::uint8_t*>(matrix.cells.data()), sizeof(std::uint8_t),
            py::format_descriptor<std::uint8_t>::format(), 2,
            {static_cast<py::ssize_t>(matrix.rows), static_cast<py::ssize_t>(matrix.columns)},
            {static_cast<py::ssize_t>(matrix.columns), py::ssize_t{1}}, /*readonly=*/true);
      })
      .def_property_readonly(
          "shape",
          [](const Modules& modules) {
            return py::make_tuple(modules.matrix->rows, modules.matrix->columns);
          },
          "(rows, columns).");

  // No py::init is defined, so Python code cannot construct a Barcode itself; create() returns a
  // unique_ptr, whose object pybind11 then owns.
  py::class_<BarcodeObject>(module, "Barcode",
                            "A barcode made by zebrant.create(): its symbol, drawn to any output on demand.")
      .def_property_readonly("symbology", &BarcodeObject::symbology, "The registry name it was created with.")
      .def_property_readonly("data", &BarcodeObject::data, "The code as it was given.")
      .def_property_readonly("text", &BarcodeObject::full_code,
                             "The full code, check characters included: the text printed under the bars "
                             "unless text=, no_text= or show_data= says otherwise.")
      .def_property_readonly(
          "modules",
          [](py::object self) {
            // The getter takes `self` as a Python object rather than a BarcodeObject&, because
            // Modules needs a reference it can hold.
            auto& barcode = self.cast<BarcodeObject&>();
            // Declared outside the block so that only modules() runs unlocked. The Modules value
            // is made and wrapped with the lock held again, as that handles Python objects.
            const zebrant::python::ModuleMatrix* matrix;
            {
              const py::gil_scoped_release unlocked;
              matrix = &barcode.modules();
            }
            return Modules{std::move(self), matrix};
          },
          "The modules as a read-only buffer (zebrant.Modules), rows by columns, 1 for a bar module.")
      .def(
          "svg", [](BarcodeObject& barcode) { return as_text(render(barcode, method_type<kSvg>())); },
          "The SVG document, as text.")
      .def(
          "png",
          [](BarcodeObject& barcode, std::optional<double> dpi) {
            return as_bytes(render(barcode, method_type<kPng>(), dpi));
          },
          py::arg("dpi") = py::none(),
          "The PNG image at `dpi` dots per inch (1 to 2400; 300 unless create() was given dpi=).")
      .def(
          "pdf", [](BarcodeObject& barcode) { return as_bytes(render(barcode, method_type<kPdf>())); },
          "A PDF document of one page the symbol's size, text as real text.")
      .def(
          "eps", [](BarcodeObject& barcode) { return as_bytes(render(barcode, method_type<kEps>())); },
          "An Encapsulated PostScript file of the symbol.")
      .def(
          "zpl",
          [](BarcodeObject& barcode, std::optional<double> dpi) {
            return as_text(render(barcode, method_type<kZpl>(), dpi));
          },
          py::arg("dpi") = py::none(),
          "A ZPL label for a thermal printer of `dpi` dots per inch (203, 300 or 600; 203 unless create() "
          "was "
          "given dpi=).")
      .def(
          "render",
          [](BarcodeObject& barcode, const std::string& type, std::optional<double> dpi) {
            // Gives bytes for every type, SVG and ZPL included, unlike svg() and zpl(), which
            // return a str.
            return as_bytes(render(barcode, type, dpi));
          },
          py::arg("type"), py::arg("dpi") = py::none(),
          "The bytes of the file of any output type (zebrant.output_types()).")
      .def(
          "save",
          [](BarcodeObject& barcode, const std::filesystem::path& path, std::optional<std::string> type,
             std::optional<double> dpi) {
            // An empty `type` still counts as given and is refused as an unknown name; only None
            // falls back to the extension. The choice is made before the lock is released, and
            // before anything is drawn.
            const auto& output = type ? zebrant::python::output_type(*type)
                                      : zebrant::python::output_type_of_path(path.string());
            const py::gil_scoped_release unlocked;
            // The bytes are complete before write_file_atomically is called, so a failed drawing
            // leaves an existing file at `path` as it was.
            zebrant::write_file_atomically(path.string(), barcode.file_bytes(output, dpi));
            return path;
          },
          py::arg("path"), py::arg("type") = py::none(), py::arg("dpi") = py::none(),
          "Writes the barcode to `path`, whole or not at all, as `type` or else the type its extension "
          "names; "
          "returns the path.")
      .def(
          "verify",
          [](BarcodeObject& barcode) {
            const py::gil_scoped_release unlocked;
            barcode.verify();
          },
          "Reads an image of the barcode back; raises ReadBackError when it does not read as its data.")
      .def(
          "_repr_svg_", [](BarcodeObject& barcode) { return as_text(render(barcode, method_type<kSvg>())); },
          "The SVG document, for Jupyter.")
      .def(
          "_repr_png_", [](BarcodeObject& barcode) { return as_bytes(render(barcode, method_type<kPng>())); },
          "The PNG image, for Jupyter.")
      .def("__str__", &BarcodeObject::full_code, "The full code.")
      .def(
          "__repr__",
          [](const BarcodeObject& barcode) {
            // Python's own repr does the quoting, so data with quotes or control characters stays
            // readable: it's is shown in double quotes. Options are not part of the result.
            return "zebrant.create(" + std::string(py::repr(py::str(barcode.symbology()))) + ", " +
                   std::string(py::repr(py::str(barcode.data()))) + ")";
          },
          "How it was created.");

  module.def(
      "create", &create, py::arg("symbology"), py::arg("data"),
      "Makes a barcode of `symbology` (see symbologies()) for `data`. Options, as the command line's "
      "with underscores: module_width, module_height, quiet_zone, font_size, text_distance, background, "
      "foreground, center_text, snap_to_dots, quiet_zone_marks, text, no_text, show_data, dpi, verify, "
      "guard_bars, "
      "addon, bearer_bars, error_correction, qr_version, matrix_size, and a symbology's own constructor "
      "options (add_checksum, ...).");
  module.def("_batch", &batch, py::arg("lines"), py::arg("pattern"), py::arg("symbology"), py::arg("jobs"),
             py::arg("type"), "The compiled part of zebrant.batch().");
  module.def(
      "verify",
      [](const std::string& symbology, const std::string& data, const py::kwargs& options) {
        const zebrant::BarcodeClass& kind = zebrant::get_class(symbology);
        zebrant::python::SymbolSettings settings =
            zebrant::python::symbol_settings(kind, symbology, options, "verify");
        const py::gil_scoped_release unlocked;
        // The barcode is a temporary: it is made, checked and destroyed within this statement, all
        // without the lock.
        BarcodeObject(kind, symbology, data, std::move(settings)).verify();
      },
      py::arg("symbology"), py::arg("data"),
      "Draws the barcode as create() would and reads the image back; raises ReadBackError when it does not "
      "read as its data, NotReadableError for a symbology the decoder cannot read.");
  module.def(
      "cores", [] { return std::max(1u, std::thread::hardware_concurrency()); },
      "The number of cores batch() uses when jobs is not given.");
}
