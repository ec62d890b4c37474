#pragma once

#include <pybind11/pybind11.h>

namespace brindle {

// brindle._core's functions of the basin field and the state space, and
// their widths' bounds in `bounds`.
void DefineBasins(pybind11::module_& module, pybind11::dict& bounds);

}  // namespace brindle
