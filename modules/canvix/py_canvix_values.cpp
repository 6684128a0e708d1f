/*
 * Describes the drawing value types in one table and publishes them on a Python module.
 * wrpPy_ready_value_structs walks the table and readies each type, which CPython requires before a
 * type is used. wrpPy_register_value_struct then handles one entry per call: it marks the type,
 * adds it to the module, runs the optional installer and exports two converter capsules. Both
 * return -1 at the first failure.
 */
#include "modules/canvix/py_canvix_values.h"

#include <string>

#include "modules/canvix/py_color_convert.h"
#include "modules/canvix/py_point_convert.h"
#include "modules/canvix/py_pointf_convert.h"
#include "modules/canvix/py_rectangle_convert.h"
#include "modules/canvix/py_rectanglef_convert.h"
#include "modules/canvix/py_size_convert.h"
#include "modules/canvix/py_sizef_convert.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_import_once.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_ref.h"

namespace tovrin {

namespace {

// The capsule tables: importers keep pointers into them for the life of the process.
void* v1_Point[2];
void* v0_Point[2];
void* v1_PointF[2];
void* v0_PointF[2];
void* v1_Rectangle[2];
void* v0_Rectangle[2];
void* v1_RectangleF[2];
void* v0_RectangleF[2];
void* v1_Size[2];
void* v0_Size[2];
void* v1_SizeF[2];
void* v0_SizeF[2];
void* v1_Color[2];
void* v0_Color[2];

// A function pointer does not convert to void* implicitly, hence the cast. Whoever reads a slot
// must cast it back to the function's true signature before calling.
template <class F>
void* slot(F function) {
    return reinterpret_cast<void*>(function);
}

// Each entry ties a type to its attribute name, an optional installer, three converters and its
// own two capsule tables. Rectangle, RectangleF and Color have an installer; for the others it is
// null and registration skips that step.
const PyShValueStructInfo value_structs[kValueStructCount] = {
    {&wrpPye_tyds_FFFFFFFF_Point, "Point", nullptr, slot(&fn_conv_py_point_to_clr_point_v1),
     slot(&fn_conv_py_point_to_clr_point_v0), slot(&fn_conv_clr_point_to_py_point), v1_Point, v0_Point},
    {&wrpPye_tyds_FFFFFFFF_PointF, "PointF", nullptr, slot(&fn_conv_py_point_f_to_clr_point_f_v1),
     slot(&fn_conv_py_point_f_to_clr_point_f_v0), slot(&fn_conv_clr_point_f_to_py_point_f), v1_PointF, v0_PointF},
    {&wrpPye_tyds_FFFFFFFF_Rectangle, "Rectangle", &wrpPy_eypi_56D518C3_Rectangle,
     slot(&fn_conv_py_rectangle_to_clr_rectangle_v1), slot(&fn_conv_py_rectangle_to_clr_rectangle_v0),
     slot(&fn_conv_clr_rectangle_to_py_rectangle), v1_Rectangle, v0_Rectangle},
    {&wrpPye_tyds_FFFFFFFF_RectangleF, "RectangleF", &wrpPy_eypi_9003D9E4_RectangleF,
     slot(&fn_conv_py_rectangle_f_to_clr_rectangle_f_v1), slot(&fn_conv_py_rectangle_f_to_clr_rectangle_f_v0),
     slot(&fn_conv_clr_rectangle_f_to_py_rectangle_f), v1_RectangleF, v0_RectangleF},
    {&wrpPye_tyds_FFFFFFFF_Size, "Size", nullptr, slot(&fn_conv_py_size_to_clr_size_v1),
     slot(&fn_conv_py_size_to_clr_size_v0), slot(&fn_conv_clr_size_to_py_size), v1_Size, v0_Size},
    {&wrpPye_tyds_FFFFFFFF_SizeF, "SizeF", nullptr, slot(&fn_conv_py_size_f_to_clr_size_f_v1),
     slot(&fn_conv_py_size_f_to_clr_size_f_v0), slot(&fn_conv_clr_size_f_to_py_size_f), v1_SizeF, v0_SizeF},
    {&wrpPye_tyds_FFFFFFFF_Color, "Color", &wrpPy_eypi_52DA2AC5_Color, slot(&fn_conv_py_color_to_clr_color_v1),
     slot(&fn_conv_py_color_to_clr_color_v0), slot(&fn_conv_clr_color_to_py_color), v1_Color, v0_Color},
};

// Publishes one two-slot table: slot 0 takes the given converter, slot 1 the builder, so a type's
// two capsules differ only in slot 0. With prefix "_C_APIT_" and attribute "Point" in a module
// "m", the capsule is stored as "_C_APIT_Point" and named "m._C_APIT_Point", the dotted form that
// PyCapsule_Import expects.
int add_capsule(PyObject* module, const char* prefix, const PyShValueStructInfo& info, void** table,
                void* converter) {
    table[0] = converter;
    table[1] = info.builder;
    std::string attribute = std::string(prefix) + info.attribute;
    // The capsule keeps its name pointer: the text lives as long as the process.
    auto* full_name = new std::string(std::string(PyModule_GetName(module)) + "." + attribute);
    PyRef capsule(PyCapsule_New(table, full_name->c_str(), nullptr));
    // PyModule_AddObject steals the reference only on success; on failure the capsule stays with
    // the PyRef.
    if (!capsule || PyModule_AddObject(module, attribute.c_str(), capsule.get()) < 0) {
        PyShlErr_ModuleInitializationInternalError(kCodeAddCapsule, PyModule_GetName(module),
                                                   full_name->c_str());
        return -1;
    }
    capsule.release();  // the module took it
    return 0;
}

}  // namespace

const PyShValueStructInfo* wrpPy_value_structs() noexcept { return value_structs; }

TOVRIN_IMPORT_ONCE
int wrpPy_ready_value_structs() noexcept {
    for (const PyShValueStructInfo& info : value_structs) {
        if (PyType_Ready(info.type) < 0) {
            PyShlErr_TypeInitializationInternalError(kCodeReadyType, info.type->tp_name);
            return -1;
        }
    }
    return 0;
}

// Nothing is rolled back: a failure in a later step leaves the type, and perhaps the first
// capsule, on the module, so the caller has to give up the import on -1.
TOVRIN_IMPORT_ONCE
int wrpPy_register_value_struct(PyObject* module, const PyShValueStructInfo& info) noexcept {
    if (!fn_set_castable_type_markattr(info.type, Py_True)) {
        PyShlErr_TypeInitializationInternalError(kCodeCastableMark, info.type->tp_name);
        return -1;
    }
    // This extra reference is the one that PyModule_AddObject takes over on success. On failure it
    // takes nothing, hence the Py_DECREF below.
    Py_INCREF(info.type);
    if (PyModule_AddObject(module, info.attribute, reinterpret_cast<PyObject*>(info.type)) < 0) {
        Py_DECREF(info.type);
        PyShlErr_TypeInitializationInternalError(kCodeAddType, PyModule_GetName(module), info.type->tp_name);
        return -1;
    }
    if (info.installer != nullptr && info.installer() < 0) return -1;
    // The "V1" capsule carries the copy converter and the other one the pointer converter, so an
    // importer picks the behaviour by attribute name.
    if (add_capsule(module, "_C_APITV1_", info, info.v1_table, info.copy_converter) < 0) return -1;
    return add_capsule(module, "_C_APIT_", info, info.v0_table, info.pointer_converter);
}

}  // namespace tovrin
