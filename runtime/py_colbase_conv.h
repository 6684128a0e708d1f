// `_ColBaseWrapper`: a managed object derived from the modifiable collection base, with the
// sequence behaviour of the list wrapper (through the list and collection
// hosts); the kind's own host answers only the cast protocol.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_ColBaseWrapper;

// Parameter converter for managed CollectionBase parameters: None, a
// `_ColBaseWrapper` (subtypes included), a class wrapper the managed side can
// assign, a list (kind 2) or another sized sequence (kind 3). 1, or 0 with an
// error set.
int wrpPye_conv_py_to_clr_colbase(PyObject* object, VariantArg* arg) noexcept;

// True when the kind cannot be used, with the first failing host's binding
// message copied into `message`.
bool wrpPye_is_not_valid_colbase(std::string& message) noexcept;

}  // namespace tovrin
