/*
 * Makes the module's Python exception classes and turns C++ exceptions into them. register_errors
 * fills the shared table `classes` and then registers translate, which reads the table when
 * pybind11 hands it an exception. The C++ message becomes the Python one, except for a lack of
 * memory. An exception that leaves translate goes on to the next translator.
 */
#include "errors.hpp"

#include <new>
#include <stdexcept>

#include "symbology/errors.hpp"
#include "symbology/read_back.hpp"
#include "writer/file_output.hpp"
#include "writer/image_decoder.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_files.hpp"
#endif

namespace zebrant::python {

namespace py = pybind11;

namespace {

// The classes, made once with the module and kept for the process's life.
struct ErrorClasses {
  PyObject* error = nullptr;
  PyObject* illegal_character = nullptr;
  PyObject* barcode_not_found = nullptr;
  PyObject* number_of_digits = nullptr;
  PyObject* wrong_country_code = nullptr;
  PyObject* option = nullptr;
  PyObject* not_readable = nullptr;
  PyObject* read_back = nullptr;
  PyObject* decoder_unavailable = nullptr;
  PyObject* file_write = nullptr;
  PyObject* image_encode = nullptr;
};
// Null until register_errors has run. Plain pointers have no destructor, so nothing touches
// Python's reference counts when the process ends, perhaps after the interpreter is gone.
ErrorClasses classes;

// Makes a class derived from `base` and puts it in the module under `name`. The reference that the
// creation returns is the one the table keeps, apart from the module's own.
PyObject* add_class(py::module_& module, const char* name, PyObject* base, const char* doc) {
  // Python wants the form "module.class" and takes the part before the last dot as the class's
  // module: "Error" becomes "zebrant.Error".
  const std::string qualified = std::string("zebrant.") + name;
  PyObject* made = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr);
  // On null, Python's error indicator is already set; error_already_set carries that error on.
  if (made == nullptr) throw py::error_already_set();
  module.add_object(name, py::handle(made));  // takes a reference of its own
  return made;
}

// Rethrowing is the way to learn the type behind an exception_ptr. The first handler that matches
// wins, so a class must stand above its bases: std::invalid_argument and std::out_of_range are
// both std::logic_error and would otherwise end in the last handler as a plain Error.
void translate(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const IllegalCharacterError& error) {
    PyErr_SetString(classes.illegal_character, error.what());
  } catch (const BarcodeNotFoundError& error) {
    PyErr_SetString(classes.barcode_not_found, error.what());
  } catch (const NumberOfDigitsError& error) {
    PyErr_SetString(classes.number_of_digits, error.what());
  } catch (const WrongCountryCodeError& error) {
    PyErr_SetString(classes.wrong_country_code, error.what());
  } catch (const BarcodeError& error) {
    PyErr_SetString(classes.error, error.what());
  } catch (const NotReadableError& error) {
    PyErr_SetString(classes.not_readable, error.what());
  } catch (const ReadBackError& error) {
    PyErr_SetString(classes.read_back, error.what());
  } catch (const DecoderUnavailableError& error) {
    PyErr_SetString(classes.decoder_unavailable, error.what());
  } catch (const FileWriteError& error) {
    PyErr_SetString(classes.file_write, error.what());
#if ZEBRANT_HAS_IMAGING
  } catch (const ImageEncodeError& error) {
    PyErr_SetString(classes.image_encode, error.what());
#endif
  } catch (const std::bad_alloc&) {
    // Python's own class, which does not derive from Error, so a handler for zebrant.Error does
    // not catch it.
    PyErr_SetString(PyExc_MemoryError, "Not enough memory.");
  } catch (const std::invalid_argument& error) {
    // Takes in the standard exception from wherever it was thrown, such as run_batch's refusal of
    // an empty pattern.
    PyErr_SetString(classes.option, error.what());
  } catch (const std::out_of_range& error) {
    PyErr_SetString(classes.option, error.what());
  } catch (const py::builtin_exception&) {
    // Must stand before std::runtime_error, its base, or a TypeError would turn into Error. Thrown
    // again, it reaches the translator that knows its Python type.
    throw;  // TypeError and the like raised by the module itself
  } catch (const std::runtime_error& error) {
    PyErr_SetString(classes.error, error.what());  // a font, a codec, the system
  } catch (const std::logic_error& error) {
    PyErr_SetString(classes.error, error.what());  // an output this build cannot make
  }
  // Everything else (error_already_set, pybind11's cast errors) goes on to
  // pybind11's own translators.
}

}  // namespace

void register_errors(py::module_& module) {
  // Made first, as the classes below take it as their base. Since it derives from ValueError
  // itself, `except ValueError` catches them as well.
  classes.error = add_class(module, "Error", PyExc_ValueError,
                            "Any error of the library: its message is the library's, exactly.");
  classes.illegal_character = add_class(module, "IllegalCharacterError", classes.error,
                                        "The code holds characters that the symbology cannot encode.");
  classes.barcode_not_found = add_class(module, "BarcodeNotFoundError", classes.error,
                                        "No symbology of that name (see zebrant.symbologies()).");
  classes.number_of_digits =
      add_class(module, "NumberOfDigitsError", classes.error, "The code has the wrong number of digits.");
  classes.wrong_country_code = add_class(module, "WrongCountryCodeError", classes.error,
                                         "The code does not begin with a prefix its symbology allows.");
  classes.option =
      add_class(module, "OptionError", classes.error,
                "An option that does not apply to the barcode or output, or a value out of range.");
  classes.not_readable = add_class(module, "NotReadableError", classes.error,
                                   "Reading back was asked for a symbology the decoder cannot read.");
  classes.read_back =
      add_class(module, "ReadBackError", classes.error, "A drawn barcode does not read back as its data.");
  classes.decoder_unavailable = add_class(module, "DecoderUnavailableError", classes.error,
                                          "Reading back was asked of a build without the decoder.");
  classes.file_write = add_class(module, "FileWriteError", classes.error,
                                 "A file could not be written; nothing was left of it.");
  // Made in a build without imaging too, where translate has no handler for it, so that Python
  // code can name the class in either build.
  classes.image_encode =
      add_class(module, "ImageEncodeError", classes.error, "An image could not be encoded in its format.");
  // Comes last, when every pointer is set, as translate passes them to Python unchecked. pybind11
  // tries the newest translator first, so this one sees std::invalid_argument before the built-in
  // one can make it a bare ValueError.
  py::register_exception_translator(translate);
}

}  // namespace zebrant::python
