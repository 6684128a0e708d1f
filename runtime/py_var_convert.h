// Values for managed parameters of open type (System.Object).
//
// The managed side cannot see Python types, so every value is classified
// first; the managed side then reads it through the callback that suits its
// kind, or takes the managed handle of a wrapper directly.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

namespace tovrin {

// The argument record of an open-typed parameter. Which numbers `kind` takes
// belongs to the converter that filled it (see VariantKind for the variant
// converter; the handle converters use 0 class and 1 structure; the list-kind
// converters 0 handle, 2 the object itself, 3 another sized sequence).
// `value` is a managed handle or a borrowed Python object that the caller
// keeps alive for the whole managed call. Records start zeroed: kind 0 with a
// null value is "nothing given", which the managed side reads as its default.
struct VariantArg {
    int32_t kind = 0;
    void* value = nullptr;
};

// The managed side reads the record with its own declaration of this layout.
static_assert(offsetof(VariantArg, kind) == 0, "VariantArg layout");
static_assert(offsetof(VariantArg, value) == 8, "VariantArg layout");
static_assert(sizeof(VariantArg) == 16, "VariantArg layout");

// Kinds written by fn_conv_py_variant_to_clr_variant.
enum VariantKind : int32_t {
    kVariantNone = 0,
    kVariantClass = 1,        // value: managed handle
    kVariantStructure = 2,    // value: managed handle (boxed structure)
    kVariantString = 3,
    kVariantBytes = 4,
    kVariantBool = 5,
    kVariantInteger = 6,
    kVariantFloat = 7,
    kVariantDecimal = 8,
    kVariantDecimalTuple = 9,
    kVariantDateTime = 10,
    kVariantDate = 11,
    kVariantTime = 12,
    kVariantTimeDelta = 13,
    kVariantUuid = 14,
    kVariantList = 15,
    kVariantTuple = 16,
};

// Classifies any Python value for an open-typed parameter. 1, or 0 with a
// Python error set (TypeError "unknown variant type" for values no kind fits).
int fn_conv_py_variant_to_clr_variant(PyObject* object, VariantArg* arg) noexcept;

}  // namespace tovrin
