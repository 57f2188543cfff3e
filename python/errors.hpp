// The module's exceptions: zebrant.Error, a ValueError, and one subclass for
// each error type of the library, each carrying the library's message as it is.
#pragma once

#include <pybind11/pybind11.h>

namespace zebrant::python {

// Adds the exception classes to `module` and translates the library's errors
// into them for every function of the module.
void register_errors(pybind11::module_& module);

}  // namespace zebrant::python
