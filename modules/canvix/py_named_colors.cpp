// The named colours as static fields of Color: each read is a managed call
// and a new Color, never a cached value.
#include "modules/canvix/py_color_convert.h"
#include "runtime/py_compat.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_static_field_descr.h"

namespace tovrin {

namespace {

// Numbers the list from 0, matching the order in which the host constructor filled getsa.
enum NamedColourIndex {
#define TOVRIN_NAMED_COLOUR_INDEX(python_name, managed_name) kNamed_##python_name,
    TOVRIN_NAMED_COLOURS(TOVRIN_NAMED_COLOUR_INDEX)
#undef TOVRIN_NAMED_COLOUR_INDEX
};

// The index is not range-checked, so it has to be one of the enum values. The validity check comes
// before the delegate is touched.
PyObject* read_named_colour(int index) noexcept {
    if (!wrpPy_tybm_color_valid()) return nullptr;
    return pyv_produce(&fn_conv_clr_color_to_py_color, [&](ShlColorObject* out) {
        PyHost_cs_52DA2AC5_Color::get_instance()->getsa[index](out);
    });
}

// A getter gets no colour index from its caller, so each colour has its own function with the
// index built in.
#define TOVRIN_NAMED_COLOUR_GETTER(python_name, managed_name)               \
    PyObject* wrpPy_spvg_000_get_##python_name(PyObject*, void*) noexcept { \
        return read_named_colour(kNamed_##python_name);                     \
    }
TOVRIN_NAMED_COLOURS(TOVRIN_NAMED_COLOUR_GETTER)
#undef TOVRIN_NAMED_COLOUR_GETTER

PyGetSetDef named_colour_fields[] = {
#define TOVRIN_NAMED_COLOUR_FIELD(python_name, managed_name) \
    {py_def_text(#python_name), &wrpPy_spvg_000_get_##python_name, nullptr, nullptr, nullptr},
    TOVRIN_NAMED_COLOURS(TOVRIN_NAMED_COLOUR_FIELD)
#undef TOVRIN_NAMED_COLOUR_FIELD
};

// getsa has kNamedColourCount slots and is filled by walking the list; a longer list would write
// past its end.
static_assert(sizeof(named_colour_fields) / sizeof(named_colour_fields[0]) == kNamedColourCount,
              "one field per named colour");

}  // namespace

// Needs a readied type, since it writes into tp_dict directly.
int wrpPy_eypi_52DA2AC5_Color() {
    PyTypeObject* type = &wrpPye_tyds_FFFFFFFF_Color;
    for (PyGetSetDef& field : named_colour_fields) {
        // The dictionary takes its own reference, so PyRef can drop this one on each pass.
        PyRef descriptor(PyShDescr_NewStaticField(type, &field));
        if (!descriptor || PyDict_SetItemString(type->tp_dict, field.name, descriptor.get()) < 0) {
            PyShlErr_TypeInitializationInternalError(kCodeAddMember, type->tp_name, field.name);
            // Fields added before the failure stay in the dictionary, so the attribute cache is
            // reset here too.
            PyType_Modified(type);
            return -1;
        }
    }
    // Writing to tp_dict bypasses the type's attribute cache; without this call, old lookups could
    // persist.
    PyType_Modified(type);
    return 0;
}

}  // namespace tovrin
