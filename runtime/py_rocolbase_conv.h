// `_RoColBaseWrapper`: a managed object derived from the read-only collection base, with
// the sequence behaviour of the collection wrapper (through the collection
// host); the kind's own host answers only the cast protocol.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_RoColBaseWrapper;

// Parameter converter for managed ReadOnlyCollectionBase parameters: None, a
// `_RoColBaseWrapper` (subtypes included), a class wrapper the managed side can
// assign, a list (kind 2) or another sized sequence (kind 3). 1, or 0 with an
// error set.
int wrpPye_conv_py_to_clr_rocolbase(PyObject* object, VariantArg* arg) noexcept;

// True when the kind cannot be used, with the first failing host's binding
// message copied into `message`.
bool wrpPye_is_not_valid_rocolbase(std::string& message) noexcept;

}  // namespace tovrin
