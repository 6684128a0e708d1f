// The seven value structures as the drawing root builder registers them: one
// entry per structure, in registration order (Point, PointF, Rectangle,
// RectangleF, Size, SizeF, Color).
//
// For each entry the builder, after all classes of the root module:
//   1. readies `type` (PyType_Ready; failure -1015),
//   2. sets the castable mark True and no host mark (failure -1021),
//   3. adds the type to the module under `attribute` (failure -1014),
//   4. runs `installer` when there is one (it reports its own -1020),
//   5. fills `v1_table` (copying converter, builder) and publishes it as the
//      capsule "tovrin.canvix._C_APITV1_<attribute>", then `v0_table`
//      (pointer converter, builder) as "tovrin.canvix._C_APIT_<attribute>"
//      (failure -1012).
// `wrpPy_register_value_struct` runs steps 2 to 5 with those codes; the
// structures are never entered in the wrapper-type table.
#pragma once

#include <Python.h>

namespace tovrin {

struct PyShValueStructInfo {
    PyTypeObject* type;
    const char* attribute;      // "Point"; also the capsule suffix
    int (*installer)();         // static members added after the type is in the module; may be null
    void* copy_converter;       // slot 0 of "_C_APITV1_<S>": int (PyObject*, Shl<S>Object*)
    void* pointer_converter;    // slot 0 of "_C_APIT_<S>": int (PyObject*, Shl<S>Object**)
    void* builder;              // slot 1 of both: PyObject* (const Shl<S>Object&)
    void** v1_table;            // two slots, process lifetime
    void** v0_table;            // two slots, process lifetime
};

constexpr int kValueStructCount = 7;

// The entries in registration order.
const PyShValueStructInfo* wrpPy_value_structs() noexcept;

// Readies every value type; 0, or -1 with ImportError (-1015) naming the type.
int wrpPy_ready_value_structs() noexcept;

// Steps 2 to 5 for one readied structure; 0, or -1 with ImportError.
int wrpPy_register_value_struct(PyObject* module, const PyShValueStructInfo& info) noexcept;

}  // namespace tovrin
